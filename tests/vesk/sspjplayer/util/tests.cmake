vesk_test_sources(vesk_tests SpriteShotTest.cpp)
# `vesk --help` lists the aid with its options, after the launch options.
add_test(NAME vesk_help_lists_the_sprite_shot COMMAND vesk --help)
set_tests_properties(vesk_help_lists_the_sprite_shot PROPERTIES PASS_REGULAR_EXPRESSION
  "usage: vesk \\[--headless\\].*--app-dir DIR.*vesk --sprite FILE \\[--pack NAME\\] \\[--anime NAME\\] \\[--frame N\\] --screenshot OUT\\.png.*--anime NAME .*--frame N .*--screenshot OUT\\.png ")
