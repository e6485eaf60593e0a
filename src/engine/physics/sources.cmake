vesk_sources(vesk_engine PhysicsSpace.cpp)
# Box2D's headers stay in PhysicsSpace.cpp.
target_link_libraries(vesk_engine PRIVATE deps::box2d)
