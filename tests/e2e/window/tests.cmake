# A new player signs up in a real X window on a private Xvfb display, driven by xdotool's pointer
# and key events, against the devserver that scripts/run starts; see sign_up.sh.
add_test(NAME vesk_window_sign_up COMMAND ${CMAKE_CURRENT_LIST_DIR}/sign_up.sh $<TARGET_FILE_DIR:vesk>)
set_tests_properties(vesk_window_sign_up PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 1200)
