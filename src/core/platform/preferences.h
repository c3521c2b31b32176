#pragma once

#include <QString>
#include <memory>
#include <optional>

class QSettings;

// Key-value store for texts and integers, one per operating-system account. Each write returns
// false when the store could not be written (the change is then not kept).
class Preferences
{
public:
    virtual ~Preferences() = default;
    virtual std::optional<QString> getString(const QString &key) const = 0;
    virtual bool setString(const QString &key, const QString &value) = 0;
    virtual std::optional<qint64> getInt(const QString &key) const = 0;
    virtual bool setInt(const QString &key, qint64 value) = 0;
    virtual bool contains(const QString &key) const = 0;
    virtual bool remove(const QString &key) = 0;
};

// QSettings in INI format; by default the user's own file for this application.
class IniPreferences final : public Preferences
{
public:
    IniPreferences();
    explicit IniPreferences(const QString &filePath);
    ~IniPreferences() override;

    std::optional<QString> getString(const QString &key) const override;
    bool setString(const QString &key, const QString &value) override;
    std::optional<qint64> getInt(const QString &key) const override;
    bool setInt(const QString &key, qint64 value) override;
    bool contains(const QString &key) const override;
    bool remove(const QString &key) override;

private:
    // Writes the file now; false (and a warning naming the file) when that failed.
    bool _commit(const QString &key);

    std::unique_ptr<QSettings> _settings;
};
