// Linked into the program itself: the main frame lays out the picture views.
#include "app/views/install_views.h"

namespace {
const bool installed = (tarvik::InstallPictureViews(), true);
} // namespace
