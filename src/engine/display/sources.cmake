vesk_sources(vesk_engine EventDispatcher.cpp)
vesk_sources(vesk_engine Transitions.cpp Tween.cpp DelayedCall.cpp Juggler.cpp ScheduleGroup.cpp)
