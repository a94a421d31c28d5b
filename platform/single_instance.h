#pragma once
// One instance per user: the named lock that tells a second start of the
// program that a first one runs. A second instance still runs; it only learns
// that it is not the first.
#include <memory>
#include <string>

class wxSingleInstanceChecker;

namespace tarvik {

class SingleInstanceLock {
public:
    // Creates the lock file under the user's runtime folder ($XDG_RUNTIME_DIR,
    // else the home folder). Never fails the start-up: when the lock cannot be
    // made, held() and createdHere() are false.
    explicit SingleInstanceLock(const std::string& name);
    ~SingleInstanceLock();
    SingleInstanceLock(const SingleInstanceLock&) = delete;
    SingleInstanceLock& operator=(const SingleInstanceLock&) = delete;

    bool held() const { return checker_ != nullptr; }
    // True only for the first instance, which alone removes the lock when it ends.
    bool createdHere() const { return createdHere_; }

private:
    std::unique_ptr<wxSingleInstanceChecker> checker_;
    bool createdHere_ = false;
};

} // namespace tarvik
