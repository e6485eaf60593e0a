vesk_sources(vesk_engine EventDispatcher.cpp)
vesk_sources(vesk_engine Transitions.cpp Tween.cpp DelayedCall.cpp Juggler.cpp ScheduleGroup.cpp)
vesk_sources(vesk_engine
  ColorMatrixFilter.cpp DisplayObject.cpp DisplayObjectContainer.cpp Image.cpp Matrix.cpp MeshBatch.cpp
  PngFile.cpp Quad.cpp RenderTexture.cpp Stage.cpp Texture.cpp TextureAtlas.cpp Touch.cpp
  gl/ConcreteTexture.cpp gl/GlCheck.cpp gl/GlProgram.cpp gl/GlStateGuard.cpp gl/Renderer.cpp)
