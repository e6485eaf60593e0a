vesk_test_sources(vesk_tests HexMapBaseTest.cpp HexMapStatusTest.cpp)
# The board screen in the running client needs the devserver and the sample content.
vesk_test_sources(e2e_tests HexMapScreenTest.cpp)
