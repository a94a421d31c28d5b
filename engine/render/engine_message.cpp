/*
 * Holds one shared text, created on the first call and handed out by reference.
 */
#include "engine/render/engine_message.h"

namespace tarvik {

std::string& EngineMessageBuffer()
{
    static std::string buffer;
    return buffer;
}

} // namespace tarvik
