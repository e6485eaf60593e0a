vesk_test_sources(vesk_tests AttributeTest.cpp EnumerationsTest.cpp FrameAttributesTest.cpp LoaderUtilTest.cpp
                  ModelTest.cpp)
# The three readers replay every animation fixture, the odd set included.
vesk_fuzz(sspj_pack_reader PackReaderFuzz.cpp ../../../fixtures/sspj vesk_client)
vesk_fuzz(sspj_anime_reader AnimeReaderFuzz.cpp ../../../fixtures/sspj vesk_client)
vesk_fuzz(sspj_cellmap_reader CellMapReaderFuzz.cpp ../../../fixtures/sspj vesk_client)
