vesk_test_sources(vesk_tests UiErrorAlertsTest.cpp UncaughtErrorTest.cpp)
# A report names its frames through addr2line over the running program: in a program of its own
# that stays quick, where the whole client's tests would take it half a minute and gigabytes.
vesk_test_sources(vesk_error_tests ErrorReporterTest.cpp)
