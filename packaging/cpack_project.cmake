# Read by cpack before it builds a package (CPACK_PROJECT_CONFIG_FILE).
# CPack looks for binaries with file(1); ours prints names unescaped.
set(FILE_EXECUTABLE "${CMAKE_CURRENT_LIST_DIR}/file-raw")
