#pragma once
// The report codes of the resource pack unpacker and the numbered levels of its errors. The
// meaning of every level is listed with the pack format in docs/formats.md.

namespace vesk::native::resunpack {

inline constexpr const char* PROGRESS_TOTAL = "RESUNPACK_PROGRESS_TOTAL";
inline constexpr const char* PROGRESS = "RESUNPACK_PROGRESS";
inline constexpr const char* FINISHED = "RESUNPACK_FINISHED";
inline constexpr const char* HTTP_STATUS_CODE = "RESUNPACK_HTTP_STATUS_CODE";
inline constexpr const char* DOWNLOAD_ERROR = "RESUNPACK_DOWNLOAD_ERROR";
inline constexpr const char* PARSE_ERROR = "RESUNPACK_PARSE_ERROR";
inline constexpr const char* INIT_ERROR = "RESUNPACK_INIT_ERROR";
inline constexpr const char* STREAM_ERROR = "RESUNPACK_STREAM_ERROR";
inline constexpr const char* EXCESSIVE_DATA_ERROR = "RESUNPACK_EXCESSIVE_DATA_ERROR";
inline constexpr const char* STREAM_SHORT_ERROR = "RESUNPACK_STREAM_SHORT_ERROR";
inline constexpr const char* RMDIRS_FINISHED = "RMDIRS_FINISHED";

// Levels of PARSE_ERROR.
namespace parse {
inline constexpr int BAD_MAGIC = 1;
inline constexpr int NEWER_VERSION = 2;
inline constexpr int NO_SPACE = 3;
inline constexpr int WRITE_FAILED = 4;
inline constexpr int BAD_HEADER = 5;
inline constexpr int BAD_ENTRY_KIND = 6;
inline constexpr int BAD_NAME = 7;
inline constexpr int PAST_TOTALS = 8;
inline constexpr int BAD_STORAGE = 9;
inline constexpr int NAME_CONFLICT = 10;
inline constexpr int TOTALS_MISMATCH = 11;
} // namespace parse

// Levels of STREAM_ERROR.
namespace stream {
inline constexpr int HEADER_CHECKSUM = 1;
inline constexpr int RECORD_CHECKSUM = 2;
inline constexpr int CONTENT_CHECKSUM = 3;
inline constexpr int CORRUPT_BLOCK = 4;
} // namespace stream

// Levels of STREAM_SHORT_ERROR and EXCESSIVE_DATA_ERROR.
namespace length {
inline constexpr int BODY = 1;
inline constexpr int CONTENT_LENGTH = 2;
} // namespace length

// Levels of INIT_ERROR.
namespace init {
inline constexpr int HANDLE_USED = 1;
inline constexpr int BUSY = 2;
inline constexpr int BAD_URL = 3;
inline constexpr int BAD_BASE_DIR = 4;
inline constexpr int NO_STAGING = 5;
inline constexpr int TRANSFER_SETUP = 6;
inline constexpr int STOPPING = 7;
} // namespace init

} // namespace vesk::native::resunpack
