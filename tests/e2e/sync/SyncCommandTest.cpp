// `quenby --sync-setup / --sync-now / --sync-off` run as a user would: handed to the running
// Quenby, or done by the command itself when none runs.
#include "Builders.h"
#include "CalDavServer.h"
#include "Processes.h"
#include "SyncDevice.h"
#include "TempConfigHome.h"
#include "store/DBManager.h"
#include "store/StoreKeys.h"
#include "sync/SyncAccount.h"

#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

class SyncCommand : public testing::Test {
protected:
    E2E::RunResult quenby(const QStringList& arguments) {
        return E2E::run(QStringLiteral(QUENBY_BINARY), arguments, std::chrono::seconds(30));
    }
    // A password file with these permissions.
    QString passwordFile(QFile::Permissions permissions) {
        const QString path = files.filePath(QString::number(permissions.toInt()));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("secret\n");
        EXPECT_TRUE(file.setPermissions(permissions));
        return path;
    }
    bool stored(const QString& key) const {
        return QFile::exists(store.filePath(key, PreferenceStore::Kind::Data));
    }

    TempConfigHome home;
    QTemporaryDir files;
    PreferenceStore store = PreferenceStore::standard();
};

TEST_F(SyncCommand, SetUpRefusesAnUnsafeAddressAndAPasswordFileOthersMayReadOrThatWouldWait) {
    const QString readable =
        passwordFile(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    const QString fifo = files.filePath(QStringLiteral("fifo"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString link = files.filePath(QStringLiteral("link"));
    ASSERT_TRUE(QFile::link(fifo, link));
    const QString large = passwordFile(QFile::ReadOwner | QFile::WriteOwner);
    QFile grown(large);
    ASSERT_TRUE(grown.open(QIODevice::Append));
    grown.write(QByteArray(5000, 'x'));
    grown.close();
    const auto setUp = [](const QString& url, const QString& file) {
        return QStringList{"--sync-setup", url, "--user", "me", "--password-file", file};
    };
    const QString https = QStringLiteral("https://tasks.example.org/");
    const std::pair<QStringList, QString> refused[] = {
        {setUp("http://tasks.example.org/", passwordFile(QFile::ReadOwner)),
         "Sync not set up: http://tasks.example.org/ refused: only https, or plain http to this "
         "machine, carries the password\n"},
        {setUp("https://me:hunter2@127.0.0.1:9/", passwordFile(QFile::ReadOwner)),
         "Sync not set up: https://127.0.0.1:9/ refused: an address with a user or "
         "password in it is never stored; give the user apart, and the password when asked\n"},
        {setUp(https, readable), "Sync not set up: password file " + readable +
                                     " refused: others may read it (chmod 600 " + readable + ")\n"},
        {setUp(https, fifo),
         "Sync not set up: password file " + fifo + " refused: not a regular file\n"},
        {setUp(https, link),
         "Sync not set up: password file " + link + " refused: not a regular file\n"},
        {setUp(https, large),
         "Sync not set up: password file " + large + " refused: it is larger than 4096 bytes\n"}};
    for (const auto& [arguments, line] : refused) {
        const E2E::RunResult run = quenby(arguments);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.output, line);
    }
    EXPECT_FALSE(stored(StoreKeys::syncAccount));

    // A password file that turned into a FIFO since the set-up fails the sync at once.
    const SyncAccount account{QUrl(https), "me", QUrl(https + "me/tasks/"), link};
    ASSERT_TRUE(account.save(store));
    const E2E::RunResult now = quenby({"--sync-now"});
    EXPECT_EQ(now.exitCode, 1);
    EXPECT_EQ(now.output, "Sync failed: password file " + link + " refused: not a regular file\n");
}

TEST_F(SyncCommand, AnAccountStoredWithAPasswordInItsAddressLosesItAtTheNextStart) {
    const QString file = passwordFile(QFile::ReadOwner);
    ASSERT_TRUE(store.setData(StoreKeys::syncAccount,
                              R"({"server":"https://me:hunter2@127.0.0.1:9/","user":"me",)"
                              R"("collection":"https://me:hunter2@127.0.0.1:9/me/tasks/",)"
                              R"("passwordFile":")" +
                                  file.toUtf8() + "\"}"));
    const E2E::RunResult now = quenby({"--sync-now"});
    EXPECT_TRUE(now.output.startsWith("Sync account: the user and password written in its "
                                      "address were removed from the config folder\n"))
        << now.output.toStdString();
    const std::optional<SyncAccount> kept = SyncAccount::load(store);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->collection.toString(), "https://127.0.0.1:9/me/tasks/");
    EXPECT_FALSE(store.data(StoreKeys::syncAccount)->contains("hunter2"));
}

TEST_F(SyncCommand, SetUpSyncsAndSyncOffKeepsEveryTask) {
    CalDavServer server{CalDavServer::Kind::Radicale};
    server.start();
    DBManager::saveTaskList({makeTask(QStringLiteral("Pay rent"), 10)});
    const E2E::RunResult setUp = quenby({"--sync-setup", server.root().toString(), "--user", "test",
                                         "--password-file", passwordFile(QFile::ReadOwner)});
    EXPECT_EQ(setUp.exitCode, 0) << setUp.output.toStdString();
    EXPECT_TRUE(setUp.output.startsWith("Syncing with " + server.collection().toDisplayString() +
                                        " as test\nSynced "))
        << setUp.output.toStdString();
    Device phone;
    EXPECT_EQ(phone.sync(server.client(), 1e9), QString());
    EXPECT_EQ(marked(phone.tasks), QStringList{QStringLiteral("Pay rent")});

    EXPECT_TRUE(stored(StoreKeys::syncState));
    const std::vector<Task> before = DBManager::getTaskList();
    const E2E::RunResult off = quenby({"--sync-off"});
    EXPECT_EQ(off.exitCode, 0);
    EXPECT_EQ(off.output, QStringLiteral("Sync stopped; every task stays here\n"));
    EXPECT_EQ(marked(DBManager::getTaskList()), marked(before));
    EXPECT_FALSE(stored(StoreKeys::syncAccount));
    EXPECT_FALSE(stored(StoreKeys::syncState));
    EXPECT_EQ(quenby({"--sync-now"}).output, QStringLiteral("Sync is not set up\n"));
}

TEST_F(SyncCommand, TheRunningQuenbyTakesThem) {
    CalDavServer server{CalDavServer::Kind::Radicale};
    server.start();
    DBManager::saveTaskList({makeTask(QStringLiteral("Pay rent"), 10)});
    QProcess running;
    running.start(QStringLiteral(QUENBY_BINARY), {});
    QByteArray printed;
    const auto hasPrinted = [&](const QByteArray& line) {
        printed += running.readAllStandardOutput();
        return printed.contains('\n' + line);
    };
    ASSERT_TRUE(E2E::waitUntil([&] { return hasPrinted("applicationDidBecomeActive"); }));

    const QString collection = server.collection().toDisplayString();
    EXPECT_EQ(quenby({"--sync-setup", server.root().toString(), "--user", "test", "--password-file",
                      passwordFile(QFile::ReadOwner)})
                  .output,
              "Syncing with " + collection + " as test\n");
    ASSERT_TRUE(E2E::waitUntil([&] { return hasPrinted("Synced "); })) << printed.data();
    Device phone;
    phone.sync(server.client(), 1e9);
    EXPECT_EQ(marked(phone.tasks), QStringList{QStringLiteral("Pay rent")});
    EXPECT_EQ(quenby({"--sync-now"}).output, QStringLiteral("Syncing now\n"));
    EXPECT_EQ(quenby({"--sync-off"}).output,
              QStringLiteral("Sync stopped; every task stays here\n"));
    running.terminate();
    running.waitForFinished();
}

} // namespace
