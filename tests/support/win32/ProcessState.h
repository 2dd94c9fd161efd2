#pragma once

// The process's own state in Windows tests, as Windows itself reports it:
// its current directory and its environment variables.

#include <string>
#include <windows.h>

namespace qmel::test {

// The current directory by GetCurrentDirectoryA, not by what QMel holds.
inline std::string osCurrentDirectory()
{
    char buffer[MAX_PATH];
    const DWORD length = GetCurrentDirectoryA(MAX_PATH, buffer);
    return std::string(buffer, length);
}

// The variable's value; empty when it is unset (or too long to matter here).
inline std::string environment(const char* name)
{
    char value[32768];
    const DWORD length = GetEnvironmentVariableA(name, value, sizeof value);
    return length < sizeof value ? std::string(value, length) : std::string();
}

// Sets a variable until the end of the scope; an empty value unsets it, as
// does an old value that was empty when it is put back.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const std::string& value) : name_(name), old_(environment(name))
    {
        SetEnvironmentVariableA(name, value.empty() ? nullptr : value.c_str());
    }
    ~ScopedEnvironment() { SetEnvironmentVariableA(name_, old_.empty() ? nullptr : old_.c_str()); }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    const char* name_;
    std::string old_;
};

}  // namespace qmel::test
