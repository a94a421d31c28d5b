/*
 * Holds the program-wide settings as plain fields, described by one table that ties each key to
 * its list, its field and its default. SetDefaults fills the fields from that table, and
 * RegisterOptions hands their addresses to the six lists, which then do the saving and loading. A
 * read from an archive first takes a snapshot, so that a failure can be undone, and applies the
 * options only at the end. Apply copies values out to the evaluation block and the installed
 * applier; reads and resets trigger it for the global record alone.
 */
#include "app/user_options.h"

#include <sstream>

#include "core/archive/archive.h"
#include "core/base/float_to_int.h"
#include "core/exception_code.h"
#include "language/procedures/procedure_services.h"
#include "language/values/numobj_list.h"
#include "core/base/user_folders.h"

namespace tarvik {

// This constructor runs during static initialisation and walks kKeys, which is defined further
// down. That works because the table holds only constants and is therefore initialised before any
// constructor runs; a row that needed run-time code would break this.
UserOptions g_UserOptions;
bool BlinkPhase = false;

namespace {

// Null until SetUserOptionsApplier is called. An Apply before that updates just the evaluation
// block, so the applier has to be installed before the Apply that is meant to reach it.
UserOptionsApplier g_applier = nullptr;

using U = UserOptions;
using T = UserOptions::KeyType;

// Every key in the order the lists publish them.
const UserOptions::Key kKeys[] = {
    {"discreteexecutive", T::Short, 1, &U::discreteExecutive, nullptr, nullptr, nullptr, 1, nullptr},
    {"continuousexecutive", T::Short, 1, &U::continuousExecutive, nullptr, nullptr, nullptr, 1, nullptr},
    {"newitemdiscrete", T::Short, 1, &U::newItemDiscrete, nullptr, nullptr, nullptr, 0, nullptr},
    {"realtimeflag", T::Long, 1, nullptr, &U::realTimeFlag, nullptr, nullptr, 1, nullptr},
    {"refreshbytimeflag", T::Long, 1, nullptr, &U::refreshByTimeFlag, nullptr, nullptr, 1, nullptr},
    {"refreshbytimevalue", T::Long, 1, nullptr, &U::refreshByTimeValue, nullptr, nullptr, 1, nullptr},
    {"refreshbypassvalue", T::Long, 1, nullptr, &U::refreshByPassValue, nullptr, nullptr, 4, nullptr},
    {"runterminatecond", T::Long, 1, nullptr, &U::runTerminateCond, nullptr, nullptr, 1, nullptr},
    {"runforrealtimevalue", T::Float, 1, nullptr, nullptr, &U::runForRealTimeValue, nullptr, -1.0, nullptr},
    {"secondsperinterval", T::Float, 1, nullptr, nullptr, &U::secondsPerInterval, nullptr, 1.0, nullptr},
    {"interval burst", T::Long, 1, nullptr, &U::intervalBurst, nullptr, nullptr, 10, nullptr},
    {"time_rate", T::Long, 1, nullptr, &U::timeRate, nullptr, nullptr, 1, nullptr},
    {"time_rate_units", T::Short, 1, &U::timeRateUnits, nullptr, nullptr, nullptr, 1, nullptr},
    {"real_time_rate", T::Long, 1, nullptr, &U::realTimeRate, nullptr, nullptr, 1, nullptr},
    {"real_time_units", T::Short, 1, &U::realTimeUnits, nullptr, nullptr, nullptr, 1, nullptr},
    {"divide by zero mode", T::Long, 4, nullptr, &U::divideByZeroMode, nullptr, nullptr, 1, nullptr},
    {"divide by zero return", T::Float, 4, nullptr, nullptr, &U::divideByZeroReturn, nullptr, 0.0, nullptr},
    {"exponent error mode", T::Long, 4, nullptr, &U::exponentErrorMode, nullptr, nullptr, 1, nullptr},
    {"exponent error return", T::Float, 4, nullptr, nullptr, &U::exponentErrorReturn, nullptr, 0.0, nullptr},
    {"run clear msgs", T::Short, 5, &U::runClearMsgs, nullptr, nullptr, nullptr, 0, nullptr},
    {"show trace location", T::Short, 5, &U::showTraceLocation, nullptr, nullptr, nullptr, 1, nullptr},
    {"max balance passes", T::Long, 5, nullptr, &U::maxBalancePasses, nullptr, nullptr, 15, nullptr},
    {"2D display element default resources", T::ResourceQueue, 6, nullptr, nullptr, nullptr, nullptr, 0, nullptr},
    {"2D display element default strings", T::StringQueue, 6, nullptr, nullptr, nullptr, nullptr, 0, nullptr},
    {"max_time_per_pass", T::Long, 6, nullptr, &U::maxTimePerPass, nullptr, nullptr, 0, nullptr},
    {"dynamic_slice_limit", T::Long, 6, nullptr, &U::dynamicSliceLimit, nullptr, nullptr, 0, nullptr},
    {"grid active", T::Short, 6, &U::gridActive, nullptr, nullptr, nullptr, 0, nullptr},
    {"grid width", T::Long, 6, nullptr, &U::gridWidth, nullptr, nullptr, 20, nullptr},
    {"grid height", T::Long, 6, nullptr, &U::gridHeight, nullptr, nullptr, 20, nullptr},
    {"grid color red", T::Long, 6, nullptr, &U::gridColorRed, nullptr, nullptr, 0, nullptr},
    {"grid color green", T::Long, 6, nullptr, &U::gridColorGreen, nullptr, nullptr, 255, nullptr},
    {"grid color blue", T::Long, 6, nullptr, &U::gridColorBlue, nullptr, nullptr, 255, nullptr},
    {"grid visible", T::Short, 6, &U::gridVisible, nullptr, nullptr, nullptr, 1, nullptr},
    {"screen color red", T::Long, 6, nullptr, &U::screenColorRed, nullptr, nullptr, 255, nullptr},
    {"screen color green", T::Long, 6, nullptr, &U::screenColorGreen, nullptr, nullptr, 255, nullptr},
    {"screen color blue", T::Long, 6, nullptr, &U::screenColorBlue, nullptr, nullptr, 255, nullptr},
    {"background red", T::Long, 6, nullptr, &U::backgroundRed, nullptr, nullptr, 190, nullptr},
    {"background green", T::Long, 6, nullptr, &U::backgroundGreen, nullptr, nullptr, 190, nullptr},
    {"background blue", T::Long, 6, nullptr, &U::backgroundBlue, nullptr, nullptr, 190, nullptr},
    {"foreground red", T::Long, 6, nullptr, &U::foregroundRed, nullptr, nullptr, 0, nullptr},
    {"foreground green", T::Long, 6, nullptr, &U::foregroundGreen, nullptr, nullptr, 0, nullptr},
    {"foreground blue", T::Long, 6, nullptr, &U::foregroundBlue, nullptr, nullptr, 0, nullptr},
    {"blink red", T::Long, 6, nullptr, &U::blinkRed, nullptr, nullptr, 255, nullptr},
    {"blink green", T::Long, 6, nullptr, &U::blinkGreen, nullptr, nullptr, 255, nullptr},
    {"blink blue", T::Long, 6, nullptr, &U::blinkBlue, nullptr, nullptr, 255, nullptr},
    {"format", T::String, 6, nullptr, nullptr, nullptr, &U::format, 0, "%.6g"},
    {"fontname", T::String, 6, nullptr, nullptr, nullptr, &U::fontName, 0, "Arial"},
    {"font height point 2D", T::Long, 6, nullptr, &U::fontHeightPoint2D, nullptr, nullptr, 12, nullptr},
    {"font height point 3D", T::Long, 6, nullptr, &U::fontHeightPoint3D, nullptr, nullptr, 20, nullptr},
    {"font height inch 3D", T::Float, 6, nullptr, nullptr, &U::fontHeightInch3D, nullptr, 7.5, nullptr},
    {"text alignment", T::Long, 6, nullptr, &U::textAlignment, nullptr, nullptr, 1, nullptr},
    {"blink rate", T::Long, 6, nullptr, &U::blinkRate, nullptr, nullptr, 500, nullptr},
    {"enable blink option", T::Short, 6, &U::enableBlinkOption, nullptr, nullptr, nullptr, 0, nullptr},
    {"infinity", T::String, 6, nullptr, nullptr, nullptr, &U::infinity, 0, "????"},
    {"hot keys only running", T::Short, 6, &U::hotKeysOnlyRunning, nullptr, nullptr, nullptr, 1, nullptr},
    {"font bold", T::Short, 6, &U::fontBold, nullptr, nullptr, nullptr, 0, nullptr},
    {"font italics", T::Short, 6, &U::fontItalics, nullptr, nullptr, nullptr, 0, nullptr},
    {"font underline", T::Short, 6, &U::fontUnderline, nullptr, nullptr, nullptr, 0, nullptr},
    {"sub-image 2D default width", T::Long, 6, nullptr, &U::subImage2DDefaultWidth, nullptr, nullptr, 50, nullptr},
    {"sub-image 2D default height", T::Long, 6, nullptr, &U::subImage2DDefaultHeight, nullptr, nullptr, 20, nullptr},
    {"save trend data", T::Short, 6, &U::saveTrendData, nullptr, nullptr, nullptr, 0, nullptr},
    {"trend by time", T::Short, 6, &U::trendByTime, nullptr, nullptr, nullptr, 1, nullptr},
    {"trend sample rate", T::Long, 6, nullptr, &U::trendSampleRate, nullptr, nullptr, 1, nullptr},
    {"trend size", T::Long, 6, nullptr, &U::trendSize, nullptr, nullptr, 500, nullptr},
    {"trend border", T::Long, 6, nullptr, &U::trendBorder, nullptr, nullptr, 4, nullptr},
    {"trend visible count", T::Long, 6, nullptr, &U::trendVisibleCount, nullptr, nullptr, 500, nullptr},
    {"trend thickness", T::Short, 6, &U::trendThickness, nullptr, nullptr, nullptr, 1, nullptr},
    {"pipe complexity", T::Long, 6, nullptr, &U::pipeComplexity, nullptr, nullptr, 20, nullptr},
    {"pipe radius", T::Float, 6, nullptr, nullptr, &U::pipeRadius, nullptr, 100.0, nullptr},
    {"max pan angle up", T::Float, 6, nullptr, nullptr, &U::maxPanAngleUp, nullptr, 75.0, nullptr},
    {"max pan angle down", T::Float, 6, nullptr, nullptr, &U::maxPanAngleDown, nullptr, 75.0, nullptr},
    {"halo_red", T::Long, 6, nullptr, &U::haloRed, nullptr, nullptr, 0, nullptr},
    {"halo_green", T::Long, 6, nullptr, &U::haloGreen, nullptr, nullptr, 255, nullptr},
    {"halo_blue", T::Long, 6, nullptr, &U::haloBlue, nullptr, nullptr, 0, nullptr},
    {"halo_width", T::Long, 6, nullptr, &U::haloWidth, nullptr, nullptr, 0, nullptr},
    {"north_height", T::Long, 6, nullptr, &U::northHeight, nullptr, nullptr, 0, nullptr},
    {"east_width", T::Long, 6, nullptr, &U::eastWidth, nullptr, nullptr, 0, nullptr},
    {"south_height", T::Long, 6, nullptr, &U::southHeight, nullptr, nullptr, 0, nullptr},
    {"west_width", T::Long, 6, nullptr, &U::westWidth, nullptr, nullptr, 0, nullptr},
    {"data word 1", T::Long, 6, nullptr, &U::flags, nullptr, nullptr, 0xC1FE07A, nullptr},
};

} // namespace

std::span<const UserOptions::Key> UserOptions::Keys()
{
    // The span views the static table, so it stays valid for the whole run and the caller owns
    // nothing.
    return kKeys;
}

// Most numeric settings have no initialiser in the class, so SetDefaults gives them their first
// value. A new numeric field without a row in kKeys would start out indeterminate. The lists are
// created empty here; their keys arrive with RegisterOptions.
UserOptions::UserOptions()
{
    for (auto& list : lists)
        list = std::make_unique<NumObjList>();
    // Static construction: the other layers' blocks may not exist yet; the
    // start-up applies the options once everything is there.
    SetDefaults();
}

UserOptions::~UserOptions()
{
    // The lists were given addresses of this record's fields, so they are emptied while those
    // fields still exist.
    ReleaseLists();
}

void RegisterUserOptionKeys()
{
    g_UserOptions.RegisterOptions();
}

void SetUserOptionsApplier(UserOptionsApplier applier)
{
    g_applier = applier;
}

void UserOptions::Apply() const
{
    // The evaluation block is filled before the applier is called, so an applier that looks at it
    // finds the new values. These are copies: a field changed later has no effect there until the
    // next Apply.
    EvaluationOptions& evaluation = GetEvaluationOptions();
    evaluation.showTraceLocation = showTraceLocation;
    evaluation.divideByZeroReturn = divideByZeroReturn;
    evaluation.exponentErrorMode = exponentErrorMode;
    evaluation.exponentErrorReturn = exponentErrorReturn;
    evaluation.secondsPerInterval = secondsPerInterval;
    if (g_applier)
        g_applier(*this);
}

void UserOptions::ApplyIfGlobal() const
{
    // The comparison is by address, not by content: another record holding the same values still
    // applies nothing.
    if (this == &g_UserOptions)
        Apply();
}

void UserOptions::RegisterOptions()
{
    // Without this guard a second call would add every key to its list again. ReleaseLists clears
    // the flag, so the keys can be published anew after it.
    if (listsRegistered)
        return;
    for (const Key& key : kKeys) {
        // List numbers start at 1 and the array at 0: "max balance passes" names list 5 and goes
        // into lists[4]. No row names list 2 or 3, so these get no keys here, yet they are still
        // saved and loaded.
        NumObjList& list = *lists[static_cast<std::size_t>(key.list - 1)];
        // The type selects which member pointer is used, so it must agree with the one pointer
        // that is set in the row; a Long row without a longField would go through a null member
        // pointer. The queue rows have no field, and the entry that the list creates is remembered
        // instead.
        switch (key.type) {
        case T::Short: list.AddBound(key.name, &(this->*key.shortField)); break;
        case T::Long: list.AddBound(key.name, &(this->*key.longField)); break;
        case T::Float: list.AddBound(key.name, &(this->*key.floatField)); break;
        case T::String: list.Add(key.name, &(this->*key.stringField), 0); break;
        case T::ResourceQueue: defaultResources = list.AddQueueResource(key.name); break;
        case T::StringQueue: defaultStrings = list.AddQueueString(key.name); break;
        }
    }
    listsRegistered = true;
}

void UserOptions::WriteToArchive(Archive& archive)
{
    // A list that has not been registered holds none of the table's keys, so saving it would leave
    // the settings out.
    RegisterOptions();
    // The version goes first because ReadFromArchive decides from it which lists follow. The lists
    // are written in array order, and the reader depends on that same order.
    archive.WriteFloat(CurrentFileVersion);
    for (auto& list : lists)
        list->Save(archive);
}

bool UserOptions::ReadFromArchive(Archive& archive)
{
    RegisterOptions();
    // Keep the options as they are, to put them back if the block is damaged.
    std::stringbuf saved;
    {
        // The inner scope ends the writing archive before anything reads the buffer.
        Archive snapshot(&saved, true);
        WriteToArchive(snapshot);
    }
    // The snapshot was written by WriteToArchive in the current layout, so all six lists are
    // loaded without a version check; the version is read just to step over it. Nothing has been
    // applied at this point, so putting the fields back is enough and no Apply is needed.
    auto restore = [&] {
        std::stringbuf copy(saved.str());
        Archive snapshot(&copy, false);
        snapshot.ReadFloat();
        for (auto& list : lists)
            list->Load(snapshot, false, unitContext, true);
    };
    try {
        const double version = archive.ReadFloat();
        lists[0]->Load(archive, false, unitContext, true);
        lists[1]->Load(archive, false, unitContext, true);
        lists[2]->Load(archive, false, unitContext, true);
        // The limits lie just below the version they stand for, so 1.54 still passes if it comes
        // back as 1.5399999. A list that the block lacks keeps its present values, not the
        // defaults: version 1.55 loads lists 1 to 5 and leaves the other settings of list 6 alone.
        if (version > 1.539) {
            lists[3]->Load(archive, false, unitContext, true);
            lists[4]->Load(archive, false, unitContext, true);
        }
        if (version > 1.559)
            lists[5]->Load(archive, false, unitContext, true);
        // This must follow the load of list 6, which contains "text alignment". A block of version
        // 1.70 loads its stored alignment first and then has it replaced by 1.
        if (version < 1.749)
            textAlignment = 1;
    } catch (...) {
        restore();
        throw;
    }
    // A failure may show only in the archive's state, without an exception, so the state is
    // checked before the new values are accepted.
    if (!archive.Good()) {
        restore();
        return false;
    }
    // Applying comes last, so the evaluation block and the applier do not see values from a read
    // that was undone.
    ApplyIfGlobal();
    return true;
}

std::string UserOptions::OptionsFilePath()
{
    return UserConfigFile("useroptions.dat");
}

bool UserOptions::LoadFile()
{
    Archive archive;
    if (!archive.Open(OptionsFilePath(), "r"))
        return false;
    bool read = false;
    // An ExceptionCode becomes a plain false, as for a missing file. ReadFromArchive has already
    // put the options back by then, so nothing needs undoing here. Exceptions of other types pass
    // on to the caller.
    try {
        read = ReadFromArchive(archive);
    } catch (const ExceptionCode&) {
        read = false;
    }
    archive.Close();
    return read;
}

void UserOptions::ReleaseLists()
{
    // The list objects stay and only their contents go, so a pointer obtained from List remains
    // usable. The option fields keep their values.
    for (auto& list : lists) {
        if (list)
            list->Clear();
    }
    // Both pointers refer to entries of list 6, which has just been emptied. The next
    // RegisterOptions sets them again.
    defaultResources = nullptr;
    defaultStrings = nullptr;
    listsRegistered = false;
}

void UserOptions::ResetToDefaults()
{
    SetDefaults();
    ApplyIfGlobal();
}

void UserOptions::SetDefaults()
{
    for (const Key& key : kKeys) {
        // The field is chosen by whichever member pointer is set, not by the key's type. "blink
        // rate" has a longField and the default 500, so blinkRate becomes 500. The two queue rows
        // have no field and are passed over, so a reset leaves the queues' contents alone. The
        // flag word comes from "data word 1" and replaces the initialiser in the class, so the two
        // values have to be changed together.
        if (key.shortField)
            this->*key.shortField = TruncateToInt16(key.defaultNumber);
        else if (key.longField)
            this->*key.longField = TruncateToInt32(key.defaultNumber);
        else if (key.floatField)
            this->*key.floatField = static_cast<float>(key.defaultNumber);
        else if (key.stringField)
            this->*key.stringField = key.defaultText;
    }
    // Neither flag has a row in the table, so both are reset by hand. BlinkPhase is shared by the
    // whole program: constructing or resetting any record, even a scratch one, sets it to false.
    blinkOn = false;
    BlinkPhase = false;
}

} // namespace tarvik
