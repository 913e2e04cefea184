#include "engine/shell/FileHelpers.h"

#include <cctype>
#include <cstdarg>
#include <cstring>

#include "platform/crt.h"
#include "platform/kernel.h"

FILE* EngineLog = nullptr;

namespace {

void LogFormatted(const char* format, va_list arguments) {
    if (!EngineLog) return;
    vfprintf(EngineLog, format, arguments);
    fflush(EngineLog);
}

char* HeapCopy(const char* text) {
    size_t length = strlen(text);
    char* copy = new char[length + 1];
    memcpy(copy, text, length + 1);
    return copy;
}

}  // namespace

void LogError(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    LogFormatted(format, arguments);
    va_end(arguments);
}

void LogError2(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    LogFormatted(format, arguments);
    va_end(arguments);
}

void TriggerAssertFault() {
    fputs("Fatal error: unsupported data\n", stderr);
    // -1 reads as a failure to the launcher; a crash would leave no code.
    ExitProcess(static_cast<UINT>(-1));
}

FILE* OpenDataFile(const char* name, const char* mode) {
    FILE* file = crt::fopen(name, mode);
    if (!file) LogError2("Can't open file %s in mode %s\n", name ? name : "", mode ? mode : "");
    return file;
}

int CloseDataFile(FILE** file) {
    if (!file || !*file) return EOF;
    int result = fclose(*file);
    *file = nullptr;
    return result;
}

char* ReadTextString(FILE* file) {
    char buffer[kStringBufferSize];
    buffer[0] = '\0';
    if (!file || fscanf(file, "%16383s", buffer) != 1) return HeapCopy("");
    int next = fgetc(file);
    if (next != EOF && !isspace(next)) {
        // The word did not fit: report it and skip the rest of it, so that the
        // next read starts at the next word.
        LogError("Overflow reading string:\n%s\n", buffer);
        while (next != EOF && !isspace(next)) next = fgetc(file);
    }
    if (next != EOF) ungetc(next, file);
    return HeapCopy(buffer);
}

char* ReadBinaryString(FILE* file) {
    char buffer[kStringBufferSize];
    int count = 0;
    bool reported = false;
    if (file) {
        for (int c = fgetc(file); c != EOF; c = fgetc(file)) {
            if (c == 0) break;
            if (count < kStringBufferSize - 1) {
                buffer[count++] = static_cast<char>(c);
            } else if (!reported) {
                // Keep the first 16383 bytes and go on to the zero, so that
                // the records after the string stay aligned.
                buffer[count] = '\0';
                LogError("Overflow reading string:\n%s\n", buffer);
                reported = true;
            }
        }
    }
    buffer[count] = '\0';
    return HeapCopy(buffer);
}
