#pragma once
// The codes that the command hub broadcasts to every registered view. Senders
// pass parameter 0. Codes 2, 8 and 17 are never sent.
#include <cstdint>

namespace tarvik {

struct NotificationCode {
    int32_t code = 0;
    int32_t parameter = 0;
};

enum NotificationCodes : int32_t {
    kNotifyPictureItems = 1,      // order or membership of a picture's display items changed
    kNotifyPortDisconnected = 3,  // a port connection was removed (nested broadcasts are dropped)
    kNotifySelection = 4,         // the selected object changed
    kNotifyProcessArea = 5,       // the shown process area or its grid settings changed
    kNotifyDocumentClosing = 6,   // the document is going away; views drop what they show
    kNotifyLiveValues = 7,        // live values changed; held while refresh is suspended
    kNotifyPortList = 9,          // the port list of an object changed
    kNotifyPictureContent = 10,   // the content of a picture changed
    kNotifyLoadSelection = 11,    // an object was selected after loading
    kNotifyBuildStarting = 12,    // a build is starting
    kNotifyValues = 13,           // values changed; refresh everything that shows values
    kNotifyRunState3D = 14,       // editor or run state of the views changed; re-show panes
    kNotifyPictureEdited = 15,    // a picture was edited with the mouse
    kNotifyFullRefresh = 16,      // rebuild every view
    kNotifySelectedPort = 18,     // the selected port changed
    kNotifyRunFlag = 19,          // the run state changed
    kNotifyLoadFinished = 20,     // loading finished; the main frame refills its scenario choice
    kNotifyScenarioChanged = 21,  // the current scenario changed; the main frame selects it
};

} // namespace tarvik
