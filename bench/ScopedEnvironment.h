/*
 * Sets environment variables for an object's lifetime; the destructor gives each its old value
 * again, or removes it when it had none.
 */
#pragma once

// Environment variables set for as long as an object lives, then put back.

#include <cstdlib>
#include <map>
#include <optional>
#include <string>

namespace qmel::bench {

class ScopedEnvironment {
public:
    ScopedEnvironment() = default;
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

    void set(const char* name, const std::string& value)
    {
        const char* old = std::getenv(name);
        // emplace keeps the first entry for a name, so setting a name twice still restores the
        // value it had before the first set.
        previous_.emplace(name, old ? std::optional<std::string>(old) : std::nullopt);
        setenv(name, value.c_str(), 1);
    }

    ~ScopedEnvironment()
    {
        for (const auto& [name, value] : previous_) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
    }

private:
    std::map<std::string, std::optional<std::string>> previous_;
};

}  // namespace qmel::bench
