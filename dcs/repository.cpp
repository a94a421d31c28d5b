/*
 * Base behaviour shared by repositories: opening is refused, closing only resets the state, and
 * the version travels in whichever direction is open.
 */
#include "dcs/repository.h"

namespace tarvik {

SerializeStatus ISerialize::Serialize(IRepository*)
{
    return 1;
}

bool IRepository::Open(const std::string&, int, int32_t)
{
    return false;
}

void IRepository::SerializeVersion()
{
    if (IsWriting())
        Write(version_);
    else if (IsReading())
        Read(version_);
}

void IRepository::Close()
{
    state_ = kClosed;
}

IRepository::~IRepository() = default;

} // namespace tarvik
