/*
 * Keeps the engine's one text log: a first call to GetEngineLog creates it, Open starts the file
 * afresh, and the write methods add to it until Close. Each write is flushed at once, so what was
 * logged last is already handed to the system if the program then dies.
 */
#include "engine/scene/engine_log.h"

#include "core/base/clock.h"
#include "core/base/user_folders.h"

#include <cstring>
#include <ctime>

namespace tarvik {

LOG::~LOG()
{
    Close();
}

bool LOG::Open()
{
    Close();
    file = std::fopen(UserStateFile(kEngineLogName, true).c_str(), "w");
    if (!file)
        file = std::fopen(UserStateFile(kEngineLogName, true).c_str(), "w");
    if (!file)
        return false;
    const std::time_t now = GetClock().Now();
    std::tm local{};
    localtime_r(&now, &local);
    // asctime's form, whatever the locale: it ends in a line feed.
    static const char* const days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    char stamp[64] = "";
    // The day of the month is padded to three places, so a day of 5 follows the month after two
    // blanks, as in asctime. The stamp brings its own line feed, which is why the header line
    // below adds none.
    std::snprintf(stamp, sizeof stamp, "%.3s %.3s%3d %.2d:%.2d:%.2d %d\n", days[local.tm_wday % 7],
                  months[local.tm_mon % 12], local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                  1900 + local.tm_year);
    std::fputs("-------------------------\n", file);
    std::fputs("KYF LOG File\n", file);
    std::fprintf(file, "Time: %s", stamp);
    std::fflush(file);
    return true;
}

void LOG::Write(const char* text)
{
    if (!text || !file)
        return;
    std::fputs(text, file);
    std::fflush(file);
    const std::size_t length = std::strlen(text);
    // The length is tested first because empty text has no last character. Empty text still gives
    // a line feed, so it can end a line built with WritePart.
    if (length == 0 || text[length - 1] != '\n') {
        std::fputc('\n', file);
        std::fflush(file);
    }
}

void LOG::WritePart(const char* text)
{
    if (!text || !file)
        return;
    std::fputs(text, file);
    std::fflush(file);
}

void LOG::Close()
{
    if (file) {
        std::fclose(file);
        file = nullptr;
    }
}

std::string EngineLogPath()
{
    return UserStateFile(kEngineLogName);
}

LOG& GetEngineLog()
{
    static LOG log;
    return log;
}

} // namespace tarvik
