/*
 * Widens each byte to one 16-bit unit of the same value, which is right for Latin-1 text.
 */
#include <cstring>

#include "platform/kernel.h"

int MultiByteToWideChar(UINT code_page, DWORD flags, LPCSTR multi_byte, int multi_byte_count, WCHAR* wide,
                        int wide_count) {
    if (code_page != CP_ACP || flags != 0 || !multi_byte || multi_byte_count == 0 || multi_byte_count < -1 ||
        wide_count < 0 || (wide_count > 0 && !wide)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const size_t length =
        multi_byte_count == -1 ? strlen(multi_byte) + 1 : static_cast<size_t>(multi_byte_count);
    // A capacity of 0 only asks for the size: "abc" with count -1 gives 4, terminator included.
    if (wide_count == 0) return static_cast<int>(length);
    if (length > static_cast<size_t>(wide_count)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    // Without the unsigned cast, byte 0xE9 could become 0xFFE9.
    for (size_t i = 0; i < length; ++i) wide[i] = static_cast<unsigned char>(multi_byte[i]);
    return static_cast<int>(length);
}
