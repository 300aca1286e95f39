// Error codes to error classes.
#include "windows/win32_error_class.hpp"

namespace vellumtide {

// Sorts Win32 error codes into the classes callers branch on, and separately recognises the codes
// of an unsupported rename; both functions depend on nothing but the code passed in.
OsErrorClass classify_error(DWORD code) {
    switch (code) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_DRIVE:
        case ERROR_BAD_NETPATH:
        case ERROR_BAD_NET_NAME: return OsErrorClass::not_found;
        case ERROR_FILE_EXISTS:
        case ERROR_ALREADY_EXISTS: return OsErrorClass::already_exists;
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION: return OsErrorClass::sharing_violation;
        default: return OsErrorClass::other;
    }
}

// classify_error reports these codes as other, so a caller must ask here to tell them apart.
bool means_rename_not_supported(DWORD code) {
    return code == ERROR_INVALID_FUNCTION || code == ERROR_NOT_SUPPORTED || code == ERROR_INVALID_PARAMETER;
}

}  // namespace vellumtide
