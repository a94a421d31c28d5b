#pragma once
// The program-wide settings: run control, math-error handling, messages,
// display defaults of 2D elements, trends, 3D defaults and the border sizes of
// floating windows, plus a 32-bit word of switches. Each named setting is a
// key that procedures and dialogs reach by name; the record is saved inside
// every simulation configuration.
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace tarvik {

class Archive;
class NumObj;
class NumObjList;
class ObjectTable;

class UserOptions {
public:
    static constexpr uint32_t kDefaultFlags = 0xC1FE07A;

    // One named setting: its key, its storage and the list it is published in
    // (1 run settings, 4 math errors, 5 messages and balance, 6 display and 3D).
    enum class KeyType { Short, Long, Float, String, ResourceQueue, StringQueue };
    struct Key {
        const char* name;
        KeyType type;
        int list;
        int16_t UserOptions::*shortField;
        int32_t UserOptions::*longField;
        float UserOptions::*floatField;
        std::string UserOptions::*stringField;
        double defaultNumber;
        const char* defaultText;
    };
    static std::span<const Key> Keys();

    UserOptions();
    ~UserOptions();
    UserOptions(const UserOptions&) = delete;
    UserOptions& operator=(const UserOptions&) = delete;

    // Publishes every key in its list, bound to its field, and creates the two
    // queue entries; only the first call does anything.
    void RegisterOptions();
    // The options block of a configuration: the file version, then the six lists.
    void WriteToArchive(Archive& archive);
    // Reads the block; lists 4 and 5 from version 1.540 on, list 6 from 1.560 on.
    // A read that fails puts every option back as it was and rethrows the
    // archive's exception (a damaged block never leaves half-read options).
    // False when the archive reported a failure. After a good read the global
    // options apply themselves (Apply).
    bool ReadFromArchive(Archive& archive);
    // The user's "useroptions.dat" of older configurations; a missing or
    // damaged file leaves the options as they are. False unless it was read.
    bool LoadFile();
    static std::string OptionsFilePath();
    // Empties the six lists and forgets the queue entries.
    void ReleaseLists();
    NumObjList* List(int number) const { return lists[static_cast<std::size_t>(number - 1)].get(); }

    // The defaults of the key table, for every field and the flag word.
    void ResetToDefaults();

    // Hands the options to the layers that keep their own copy: the procedure
    // language's evaluation block (division by zero, exponent errors, trace
    // location lines, the derivatives' interval) and, through the installed
    // applier, the run-time's switches. The global options do this after every
    // read and reset; whoever changes an option directly calls it afterwards.
    void Apply() const;

    void SetFlag(uint32_t mask, bool on) { flags = on ? (flags | mask) : (flags & ~mask); }
    bool IsFlagSet(uint32_t mask) const { return (flags & mask) != 0; }

    bool IsDiscreteExecutive() const { return discreteExecutive != 0; }
    bool IsContinuousExecutive() const { return continuousExecutive != 0; }
    void SetDiscreteExecutive(bool on) { discreteExecutive = on ? 1 : 0; }
    void SetContinuousExecutive(bool on) { continuousExecutive = on ? 1 : 0; }
    int32_t GetMaxBalancePasses() const { return maxBalancePasses; }
    void SetMaxBalancePasses(int32_t value) { maxBalancePasses = value; }
    int32_t GetMaxTimePerPass() const { return maxTimePerPass; }
    void SetMaxTimePerPass(int32_t value) { maxTimePerPass = value; }
    int32_t GetIntervalBurst() const { return intervalBurst; }
    void SetIntervalBurst(int32_t value) { intervalBurst = value; }

    // The switch word; "data word 1" publishes it.
    int32_t flags = static_cast<int32_t>(kDefaultFlags);
    // Toggled by the main frame's 500 ms timer.
    bool blinkOn = false;
    bool listsRegistered = false;
    // The measurement-system context used when lists are read.
    ObjectTable* unitContext = nullptr;
    // Where new 2D display elements take their default resources and strings from.
    NumObj* defaultResources = nullptr;
    NumObj* defaultStrings = nullptr;

    // List 1: run settings.
    int16_t discreteExecutive, continuousExecutive, newItemDiscrete;
    int32_t realTimeFlag, refreshByTimeFlag, refreshByTimeValue, refreshByPassValue, runTerminateCond;
    float runForRealTimeValue, secondsPerInterval;
    int32_t intervalBurst, timeRate;
    int16_t timeRateUnits;
    int32_t realTimeRate;
    int16_t realTimeUnits;
    // List 4: math errors.
    int32_t divideByZeroMode;
    float divideByZeroReturn;
    int32_t exponentErrorMode;
    float exponentErrorReturn;
    // List 5: messages and balance.
    int16_t runClearMsgs, showTraceLocation;
    int32_t maxBalancePasses;
    // List 6: display and 3D defaults.
    int32_t maxTimePerPass, dynamicSliceLimit;
    int16_t gridActive;
    int32_t gridWidth, gridHeight, gridColorRed, gridColorGreen, gridColorBlue;
    int16_t gridVisible;
    int32_t screenColorRed, screenColorGreen, screenColorBlue;
    int32_t backgroundRed, backgroundGreen, backgroundBlue;
    int32_t foregroundRed, foregroundGreen, foregroundBlue;
    int32_t blinkRed, blinkGreen, blinkBlue;
    std::string format, fontName;
    int32_t fontHeightPoint2D, fontHeightPoint3D;
    float fontHeightInch3D;
    int32_t textAlignment, blinkRate;
    int16_t enableBlinkOption;
    std::string infinity;
    int16_t hotKeysOnlyRunning, fontBold, fontItalics, fontUnderline;
    int32_t subImage2DDefaultWidth, subImage2DDefaultHeight;
    int16_t saveTrendData, trendByTime;
    int32_t trendSampleRate, trendSize, trendBorder, trendVisibleCount;
    int16_t trendThickness;
    int32_t pipeComplexity;
    float pipeRadius, maxPanAngleUp, maxPanAngleDown;
    int32_t haloRed, haloGreen, haloBlue, haloWidth;
    int32_t northHeight, eastWidth, southHeight, westWidth;

private:
    void SetDefaults();
    // Apply() for the program's own options only: test copies and scratch
    // records never reach the language or the run-time.
    void ApplyIfGlobal() const;

    // Run settings, list 2, list 3, math errors, messages and balance, display and 3D.
    std::array<std::unique_ptr<NumObjList>, 6> lists;
};

extern UserOptions g_UserOptions;

// Binds the user-option keys of the global options (once).
void RegisterUserOptionKeys();

// The program's part of UserOptions::Apply (the run-time's copies); null for none.
using UserOptionsApplier = void (*)(const UserOptions&);
void SetUserOptionsApplier(UserOptionsApplier applier);

// The main frame's blink flag: false once the defaults are set, flipped on every timer tick.
extern bool BlinkPhase;

} // namespace tarvik
