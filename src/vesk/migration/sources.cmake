vesk_sources(vesk_client MigrationScreen.cpp MigrationDialog.cpp MigrationCodeDialog.cpp detail/PageText.cpp)
