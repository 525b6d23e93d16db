#include "tools/throughput/page/PasswordKeeper.h"

#include <qt6keychain/keychain.h>
#include <QEventLoop>
#include <QTimer>

namespace {

const QString kService = QStringLiteral("Linkprober");
const QString kKey = QStringLiteral("Throughput/Password");
constexpr int kExitWaitMs = 3000;

bool g_toldUnkept = false;

bool KeyringMissing(QKeychain::Error error) {
    return error == QKeychain::NoBackendAvailable || error == QKeychain::AccessDenied ||
           error == QKeychain::AccessDeniedByUser || error == QKeychain::OtherError ||
           error == QKeychain::NotImplemented;
}

}  // namespace

const char* const CPasswordKeeper::kUnkeptText =
    "No keyring answers on this desktop: the password is kept for this session only.";

CPasswordKeeper::CPasswordKeeper(QObject* parent) : QObject(parent) {}

// Jobs have no parent: the keyring's answer may come after the page has gone, and a job deleted while its
// request is out is called back all the same. Each job deletes itself once finished; the connections'
// context (the keeper) keeps the answer from reaching a keeper that is gone.
void CPasswordKeeper::Load(std::function<void(const QString&)> loaded) {
    auto* job = new QKeychain::ReadPasswordJob(kService);
    job->setKey(kKey);
    connect(job, &QKeychain::Job::finished, this, [this, job, loaded = std::move(loaded)] {
        if (job->error() == QKeychain::NoError) {
            m_stored = job->textData();
            m_known = true;
            loaded(m_stored);
        } else if (job->error() == QKeychain::EntryNotFound) {
            m_known = true;
        }
    });
    job->start();
}

void CPasswordKeeper::Store(const QString& password, bool wait) {
    // Nothing to remove from a keyring that never held one: a desktop without a keyring hears no
    // complaint until a password is typed.
    if ((m_known && password == m_stored) || (!m_known && password.isEmpty())) {
        return;
    }
    QKeychain::Job* job = nullptr;
    if (password.isEmpty()) {
        job = new QKeychain::DeletePasswordJob(kService);
    } else {
        auto* write = new QKeychain::WritePasswordJob(kService);
        write->setTextData(password);
        job = write;
    }
    job->setKey(kKey);
    connect(job, &QKeychain::Job::finished, this, [this, job, password] {
        if (job->error() == QKeychain::NoError || job->error() == QKeychain::EntryNotFound) {
            m_stored = password;
            m_known = true;
        } else if (!password.isEmpty() && KeyringMissing(job->error()) && !g_toldUnkept) {
            g_toldUnkept = true;
            if (m_unkept) {
                m_unkept();
            }
        }
    });
    // The loop is the context of its connections, so none outlives it.
    QEventLoop answered;
    if (wait) {
        connect(job, &QKeychain::Job::finished, &answered, &QEventLoop::quit);
        QTimer::singleShot(kExitWaitMs, &answered, &QEventLoop::quit);
    }
    job->start();
    if (wait) {
        answered.exec();
    }
}
