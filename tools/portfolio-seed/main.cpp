// tolvex-portfolio-seed [--owner API_7] [--properties 200] [--units 2000] [--months 12] [--dark]
//
// Writes a large owner's portfolio into the owner's database file: properties of ten units or so,
// a tenant and an active agreement on most units, a year of rent and quarterly electricity bills
// and the payments made on them. Older bills are paid; this month's are open, some partly paid,
// and one agreement in nine has last month overdue. Dates follow today. The records stand for what
// the owner's sync brought: nothing of them waits to be pushed, and the file counts as pulled
// once, so signing in does not send the whole file to the server as a first copy. Without
// --owner, the one owner's file in the application's data folder is used. Running it again
// rewrites the same records in place. --dark also stores the dark theme in the owner's settings.
#include "app/app_startup.h"
#include "data/database/app_database.h"
#include "data/repositories/sqlite_settings_repository.h"

#include "../seed-records/portfolio_seed.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QStandardPaths>
#include <QTextStream>
#include <exception>

using namespace Qt::StringLiterals;

namespace {

using PortfolioSeed::Sizes;
using PortfolioSeed::Written;

QCoro::Task<void> seedInto(QString owner, Sizes sizes, bool dark, Written *written)
{
    co_await AppDatabase::switchUser(owner);
    co_await PortfolioSeed::write(owner, sizes, written);
    if (dark) {
        SqliteSettingsRepository repository;
        const AppSettings stored = co_await repository.getSettings();
        const AppSettings settings = stored.copyWith({ .isDarkMode = true });
        co_await repository.saveSettings(settings);
    }
    co_await AppDatabase::close();
}

// The owner of the one user file in the data folder, when there is exactly one.
QString onlyOwner(QTextStream &err)
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    const QString prefix = u"real_estate_user_"_s;
    const QString suffix = u".db"_s;
    const QStringList files
        = QDir(folder).entryList({ prefix + u'*' + suffix }, QDir::Files, QDir::Name);
    if (files.size() == 1)
        return files.first().mid(prefix.size()).chopped(suffix.size());
    if (files.isEmpty())
        err << "no user's database in " << folder
            << ": sign in to the application once, or give --owner\n";
    else
        err << "several users' databases in " << folder << " (" << files.join(u", "_s)
            << "): give --owner API_<number>\n";
    return {};
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // The application's own names: its data folder is where the file is written.
    QCoreApplication::setApplicationName(u"TolvexIvrel"_s);
    QCoreApplication::setOrganizationName(u"TolvexIvrel"_s);

    QCommandLineParser parser;
    parser.setApplicationDescription(u"Writes a large owner's portfolio into the owner's "
                                     "database file."_s);
    parser.addHelpOption();
    const QCommandLineOption ownerOption(
        u"owner"_s, u"The owner's user id as the application knows it (API_<number>)."_s, u"id"_s);
    Sizes sizes;
    const QList<std::pair<QString, int *>> counts { { u"properties"_s, &sizes.properties },
        { u"units"_s, &sizes.units }, { u"months"_s, &sizes.months } };
    parser.addOption(ownerOption);
    const QCommandLineOption darkOption(u"dark"_s, u"Also store the dark theme in the settings."_s);
    parser.addOption(darkOption);
    for (const auto &[name, value] : counts)
        parser.addOption(
            { name, u"Number of "_s + name + u"."_s, u"n"_s, QString::number(*value) });
    parser.process(app);
    QTextStream err(stderr);
    for (const auto &[name, value] : counts) {
        bool ok = false;
        const int n = parser.value(name).toInt(&ok);
        if (!ok || n < 1 || n > 100000) {
            err << "tolvex-portfolio-seed: --" << name << " needs a number from 1 to 100000\n";
            return 2;
        }
        *value = n;
    }
    const QString owner
        = parser.isSet(ownerOption) ? parser.value(ownerOption).trimmed() : onlyOwner(err);
    if (owner.isEmpty())
        return 2;
    try {
        QElapsedTimer timer;
        timer.start();
        Written written;
        AppStartup::waitFor(seedInto(owner, sizes, parser.isSet(darkOption), &written));
        QTextStream(stdout) << "tolvex-portfolio-seed: wrote " << written.properties
                            << " properties, " << written.units << " units, " << written.agreements
                            << " tenants and agreements, " << written.bills << " bills and "
                            << written.payments << " payments for " << owner << " in "
                            << timer.elapsed() / 1000.0 << " s\n";
    } catch (const std::exception &error) {
        err << "tolvex-portfolio-seed: " << error.what() << '\n';
        return 1;
    }
    return 0;
}
