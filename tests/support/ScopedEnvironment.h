// Sets or unsets an environment variable for one scope and puts the process's value back afterwards.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>

namespace engine::test {

class ScopedEnvironment {
public:
    /// `value` nullopt unsets the variable.
    ScopedEnvironment(const char* variable, std::optional<std::string> value) : name(variable) {
        if (const char* old = std::getenv(variable)) {
            saved = old;
        }
        Apply(value);
    }
    ~ScopedEnvironment() { Apply(saved); }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    void Apply(const std::optional<std::string>& value) {
        if (value) {
            setenv(name, value->c_str(), 1);
        } else {
            unsetenv(name);
        }
    }

    const char* name;
    std::optional<std::string> saved;
};

}  // namespace engine::test
