#pragma once

// An environment variable set (or taken away) for as long as the object lives; what was
// there before comes back after.

#include <QByteArray>
#include <QtGlobal>
#include <optional>

class EnvironmentValue {
public:
    // Sets `name` to `value`, or unsets it when there is none.
    EnvironmentValue(const char *name, const std::optional<QByteArray> &value)
        : name_(name), had_(qEnvironmentVariableIsSet(name)), previous_(qgetenv(name))
    {
        if (value)
            qputenv(name_, *value);
        else
            qunsetenv(name_);
    }
    ~EnvironmentValue()
    {
        if (had_)
            qputenv(name_, previous_);
        else
            qunsetenv(name_);
    }
    EnvironmentValue(const EnvironmentValue &) = delete;
    EnvironmentValue &operator=(const EnvironmentValue &) = delete;

private:
    const char *name_;
    bool had_;
    QByteArray previous_;
};
