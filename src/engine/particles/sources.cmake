vesk_sources(vesk_engine ParticleConfig.cpp ParticleSystem.cpp ParticleEmitter.cpp)
