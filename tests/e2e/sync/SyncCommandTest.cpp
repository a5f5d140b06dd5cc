// `quenby --sync-setup / --sync-now / --sync-off` run as a user would: handed to the running
// Quenby, or done by the command itself when none runs.
#include "Builders.h"
#include "CalDavServer.h"
#include "FakeHotKeyService.h"
#include "FileUtil.h"
#include "QuenbyProcess.h"
#include "SyncDevice.h"
#include "TempConfigHome.h"
#include "WhenUp.h"
#include "panel/SyncSettingsView.h"
#include "shell/MainInterface.h"
#include "store/DBManager.h"
#include "store/StoreKeys.h"
#include "sync/SyncAccount.h"

#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTableView>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

using namespace std::chrono_literals;

class SyncCommand : public testing::Test {
protected:
    // A password file with these permissions.
    QString passwordFile(QFile::Permissions permissions = QFile::ReadOwner,
                         const QByteArray& text = "secret\n") {
        const QString path = files.filePath(QString::number(permissions.toInt()));
        EXPECT_TRUE(writeFile(path, text) && QFile::setPermissions(path, permissions));
        return path;
    }

    TempConfigHome home;
    QTemporaryDir files;
    PreferenceStore store = PreferenceStore::standard();
};

TEST_F(SyncCommand, SetUpRefusesAnUnsafeAddressAndAPasswordFileOthersMayReadOrThatWouldWait) {
    const QFile::Permissions own = QFile::ReadOwner | QFile::WriteOwner;
    const QString readable = passwordFile(own | QFile::ReadGroup | QFile::ReadOther);
    const QString fifo = files.filePath("fifo");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString link = files.filePath("link");
    ASSERT_TRUE(QFile::link(fifo, link));
    const QString large = passwordFile(own, "secret\n" + QByteArray(5000, 'x'));
    const auto setUp = [](const QString& url, const QString& file) {
        return QStringList{"--sync-setup", url, "--user", "me", "--password-file", file};
    };
    const QString https = "https://tasks.example.org/";
    const std::pair<QStringList, QString> refused[] = {
        {setUp("http://tasks.example.org/", passwordFile()),
         "Sync not set up: http://tasks.example.org/ refused: only https, or plain http to this "
         "machine, carries the password\n"},
        {setUp("https://me:hunter2@127.0.0.1:9/", passwordFile()),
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
        const E2E::RunResult run = runQuenby(arguments);
        EXPECT_EQ(std::pair(run.exitCode, run.output), std::pair(1, line));
    }
    EXPECT_FALSE(QFile::exists(home.storeFile("syncAccount.data")));

    // An account stored with a password in its address loses it at the next start; a password
    // file that turned into a FIFO since the set-up fails the sync at once.
    ASSERT_TRUE(store.setData(StoreKeys::syncAccount,
                              R"({"server":"https://me:hunter2@127.0.0.1:9/","user":"me",)"
                              R"("collection":"https://me:hunter2@127.0.0.1:9/me/tasks/",)"
                              R"("passwordFile":")" +
                                  link.toUtf8() + "\"}"));
    const E2E::RunResult now = runQuenby({"--sync-now"});
    EXPECT_EQ(now.exitCode, 1);
    EXPECT_EQ(now.output, "Sync account: the user and password written in its address were "
                          "removed from the config folder\nSync failed: password file " +
                              link + " refused: not a regular file\n");
    EXPECT_EQ(SyncAccount::load(store)->collection, QUrl("https://127.0.0.1:9/me/tasks/"));
    EXPECT_FALSE(store.data(StoreKeys::syncAccount)->contains("hunter2"));
    // Stopping one that never reached the secret store ends at once.
    const E2E::RunResult off = runQuenby({"--sync-off"});
    EXPECT_EQ(std::pair(off.exitCode, off.output),
              std::pair(0, QStringLiteral("Sync stopped; every task stays here\n")));
}

TEST_F(SyncCommand, TheRunningQuenbyTakesThem) {
    CalDavServer server{CalDavServer::Kind::Radicale};
    server.start();
    DBManager::saveTaskList({makeTask("Pay rent", 10)});
    QuenbyProcess running(QFileInfo(home.storeDir()).path());
    ASSERT_TRUE(running.waitForLine("applicationDidBecomeActive"));
    // The sync libraries, as the running panel maps them.
    const auto mappedSyncLibraries = [&running] {
        QStringList mapped =
            E2E::run("grep", {"-oE", R"(/(quenby-sync\.so|libical\.|libqt6keychain\.|libsecret-))",
                              QStringLiteral("/proc/%1/maps").arg(running.process.processId())})
                .output.split(u'\n', Qt::SkipEmptyParts);
        mapped.removeDuplicates();
        mapped.sort();
        return mapped;
    };
    EXPECT_EQ(mappedSyncLibraries(), QStringList()) << "without an account";

    const QString collection = server.collection().toDisplayString();
    EXPECT_EQ(runQuenby({"--sync-setup", server.root().toString(), "--user", "test",
                         "--password-file", passwordFile()})
                  .output,
              "Syncing with " + collection + " as test\n");
    ASSERT_TRUE(running.waitForOutput("\nSynced ")) << running.output.data();
    // QtKeychain opens libsecret only once it asks the secret store; a password file never does.
    EXPECT_EQ(mappedSyncLibraries(),
              QStringList({"/libical.", "/libqt6keychain.", "/quenby-sync.so"}));
    EXPECT_EQ(server.listed().size(), 1u);
    // The answer is the outcome of the sync it asked for.
    EXPECT_TRUE(runQuenby({"--sync-now"}).output.startsWith("Synced ")) << running.output.data();
    EXPECT_EQ(runQuenby({"--sync-off"}).output,
              QStringLiteral("Sync stopped; every task stays here\n"));
}

TEST_F(SyncCommand, MassDeletionWaitsForTheUserAndRemovedTasksComeBack) {
    CalDavServer server{CalDavServer::Kind::Radicale};
    ASSERT_TRUE(server.start());
    const QStringList all = names(seedTasks(QFileInfo(home.storeDir()).path(), 6));
    const E2E::RunResult setUp = runQuenby({"--sync-setup", server.root().toString(), "--user",
                                            "test", "--password-file", passwordFile()});
    ASSERT_TRUE(setUp.output.startsWith("Syncing with " + server.collection().toDisplayString() +
                                        " as test\nSynced "))
        << setUp.output.toStdString();
    ASSERT_EQ(setUp.exitCode, 0);
    ASSERT_EQ(server.listed().size(), 6u);
    const QString held =
        QStringLiteral("The server no longer lists 6 of your 6 tasks; nothing deleted here\n");

    // From the command line: held, accepted, brought back.
    server.removeAll();
    const E2E::RunResult now = runQuenby({"--sync-now"});
    EXPECT_EQ(std::pair(now.exitCode, now.output), std::pair(0, held));
    EXPECT_EQ(marked(DBManager::getTaskList()), all);
    // A sync that fails before it reaches the server forgets nothing the last one learnt: the
    // next one still holds the deletions instead of sending the tasks up again.
    ASSERT_TRUE(QFile::remove(passwordFile()));
    EXPECT_FALSE(runQuenby({"--sync-now"}).output.startsWith("Synced"));
    passwordFile();
    EXPECT_EQ(runQuenby({"--sync-now"}).output, held);
    EXPECT_EQ(server.listed().size(), 0u);
    const E2E::RunResult accepted = runQuenby({"--sync-now", "--accept-deletions"});
    EXPECT_TRUE(accepted.output.startsWith("Synced ")) << accepted.output.toStdString();
    EXPECT_EQ(marked(DBManager::getTaskList()), QStringList());
    EXPECT_EQ(runQuenby({"--restore-sync-deletions"}).output.section(u'\n', 0, 0),
              "Brought back 6 tasks removed by sync");
    EXPECT_EQ(marked(DBManager::getTaskList()), all);
    EXPECT_EQ(server.listed().size(), 6u);

    // In the running Quenby: the Sync section's button, then the task list's menu.
    server.removeAll();
    HotKeysController::setService(std::make_unique<FakeHotKeyService>());
    // Its sync module is the binary's, loaded as the binary loads it.
    MainInterface app({}, systemNow, QStringLiteral(QUENBY_BINARY));
    SyncService& service = app.syncControl().service();
    app.syncControl().resume();
    ASSERT_TRUE(E2E::waitUntil([&] { return service.heldDeletions() == 6; }, 30s));
    auto* view = app.windows().open("settings")->findChild<SyncSettingsView*>();
    ASSERT_TRUE(view);
    EXPECT_EQ(view->statusLine()->text() + u'\n', held);
    EXPECT_FALSE(view->acceptDeletionsButton()->isHidden());
    view->acceptDeletionsButton()->click();
    ASSERT_TRUE(E2E::waitUntil([&] { return marked(DBManager::getTaskList()).isEmpty(); }, 30s));
    EXPECT_TRUE(view->acceptDeletionsButton()->isHidden());

    auto* list = qobject_cast<TasksVC*>(app.windows().open("alltasks"));
    ASSERT_TRUE(list);
    QStringList offered;
    whenUp<QMenu>([&offered](QMenu* menu) {
        for (QAction* a : menu->actions()) {
            if (a->isVisible() && !a->isSeparator()) {
                offered.append(a->text());
                if (a->objectName() == "restoreRemovedBySync") {
                    a->trigger();
                }
            }
        }
        menu->close();
    });
    QTableView* table = list->tableView();
    const QPoint below(5, table->viewport()->height() - 5);
    emit table->customContextMenuRequested(below);
    EXPECT_EQ(offered, QStringList{"Bring Back Tasks Removed by Sync (6)"});
    EXPECT_EQ(marked(DBManager::getTaskList()), all);
    EXPECT_TRUE(E2E::waitUntil([&] { return server.listed().size() == 6u; }, 30s));
}

} // namespace
