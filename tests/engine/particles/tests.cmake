vesk_test_sources(engine_tests ParticleSystemTest.cpp ParticleEmitterTest.cpp)
vesk_fuzz(particle_config ParticleConfigFuzz.cpp ../../fixtures/pex vesk_engine)
