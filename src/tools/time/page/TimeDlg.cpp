#include "tools/time/page/TimeDlg.h"

#include <QCheckBox>

#include <QAbstractButton>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QTimer>
#include <utility>
#include <vector>

#include "controls/FlatButton.h"
#include "controls/ValueLabel.h"
#include "core/MessageFormat.h"
#include "core/Socket.h"
#include "framework/PreferV6Box.h"
#include "framework/TextConvert.h"
#include "settings/HistoryCombo.h"
#include "tools/time/engine/TimeServers.h"
#include "tools/time/engine/TimeText.h"

namespace {

const QString kSection = QStringLiteral("Time");
const QString kPrefix = QStringLiteral("S");
const QString kProtocolValue = QStringLiteral("Protocol");
constexpr int kTickMs = 1000;
constexpr const char* kUnableToSetClock = "Unable to set the system time: %1!s!";

const QColor kYellow(255, 255, 0);
const QColor kGreen(0, 255, 0);
const QColor kRed(255, 0, 0);

}  // namespace

using lp::time::Protocol;

CTimeDlg::CTimeDlg(AppSettings& settings, QWidget* parent)
    : CToolPage(tr("Time"), settings, parent),
      m_server(new CHistoryCombo(Form())),
      m_protocolButtons{new QRadioButton(tr("Time ( UDP )"), Form()),
                        new QRadioButton(tr("Time ( TCP )"), Form()), new QRadioButton(tr("SNTP"), Form())},
      m_setTime(new CFlatButton(tr("Set Time"), Form())),
      m_system(new CValueLabel(QString(), Form())),
      m_serverTime(new CValueLabel(QString(), Form())),
      m_difference(new CValueLabel(QString(), Form())),
      m_tick(new QTimer(this)) {
    BuildLayout();
    std::vector<std::pair<QAbstractButton*, int>> protocols;
    for (int i = 0; i < 3; ++i) {
        protocols.emplace_back(m_protocolButtons[i], i);
    }
    BindSettings(kSection).Choice(kProtocolValue, std::move(protocols),
                                  static_cast<int>(lp::time::kDefaultProtocol));
    LoadSettings();
    AttachHistory(m_server, kSection, kPrefix, lp::time::PublicTimeServers());
    connect(m_setTime, &QPushButton::clicked, this, &CTimeDlg::SetTime);
    connect(m_tick, &QTimer::timeout, this, &CTimeDlg::ShowSystemTime);
    m_tick->start(kTickMs);
    ShowSystemTime();
    setFocusProxy(m_server);
}

void CTimeDlg::BuildLayout() {
    SetupButton(m_setTime, ButtonIcon::SetTime);
    m_setTime->setMinimumWidth(m_setTime->sizeHint().width());  // its text is the longest of the row
    QGridLayout* grid = BuildTargetRow(tr("Time Server:"), m_server, {m_setTime});

    auto* protocolGroup = new QGroupBox(tr("Protocol"), Form());
    auto* protocolRow = new QHBoxLayout(protocolGroup);
    for (QRadioButton* button : m_protocolButtons) {
        protocolRow->addWidget(button);
    }
    protocolRow->addStretch(1);

    auto* timeGroup = new QGroupBox(tr("Time"), Form());
    auto* fields = new QGridLayout(timeGroup);
    const std::pair<QString, CValueLabel*> rows[] = {
        {tr("System:"), m_system}, {tr("Time Server:"), m_serverTime}, {tr("Difference:"), m_difference}};
    for (int row = 0; row < 3; ++row) {
        fields->addWidget(new QLabel(rows[row].first, timeGroup), row, 0);
        rows[row].second->setMinimumWidth(220);
        rows[row].second->setContentsMargins(6, 2, 6, 2);
        fields->addWidget(rows[row].second, row, 1);
    }
    fields->setColumnStretch(2, 1);
    m_system->SetColours(kYellow, Qt::black);

    m_preferV6 = AddPreferV6Box(grid, 1, BindSettings(kSection));
    grid->addWidget(protocolGroup, 2, 0, 1, kFormColumns);
    grid->addWidget(timeGroup, 3, 0, 1, kFormColumns);
}

Protocol CTimeDlg::SelectedProtocol() const {
    for (int i = 0; i < 3; ++i) {
        if (m_protocolButtons[i]->isChecked()) {
            return static_cast<Protocol>(i);
        }
    }
    return lp::time::kDefaultProtocol;
}

QRadioButton* CTimeDlg::ProtocolButton(Protocol protocol) const {
    return m_protocolButtons[static_cast<int>(protocol)];
}

void CTimeDlg::SetClock(lp::time::ClockAccess clock) {
    m_clock = std::move(clock);
    ShowSystemTime();
}

void CTimeDlg::ShowSystemTime() {
    m_system->setText(ToQString(lp::time::FormatLocalTime(m_clock.now())));
}

void CTimeDlg::SetTime() {
    if (GetState() != State::Idle) {
        return;
    }
    m_setClock = true;
    Go();
    m_setClock = false;
}

void CTimeDlg::OnGo() {
    OnClear();
    const std::optional<std::string> host = TakeTarget(m_server, kTypedServer);
    if (!host) {
        return;
    }
    const lp::time::Options options{.target = lp::Target::From(*host),
                                    .protocol = SelectedProtocol(),
                                    .family = FamilyChoice(m_preferV6)};
    StartWorker([this, options, setClock = m_setClock, clock = m_clock](lp::WorkerLink& link) {
        const lp::time::Result result = lp::time::GetTime(options, link.Cancel());
        if (result.outcome == lp::time::Outcome::Cancelled) {
            return;  // a stopped run ends quietly: the fields keep what they had
        }
        if (result.outcome != lp::time::Outcome::Ok) {
            link.Post([this] { ShowFailure(); });
            PostStatus(link, lp::time::FailureText(result, options));
            return;
        }
        const int setError = setClock ? clock.set(lp::time::ToTimePoint(result.time)) : 0;
        const lp::time::TimePoint now = clock.now();
        link.Post([this, server = result.time, now, setError] { ShowResult(server, now, setError); });
    });
}

void CTimeDlg::ShowFailure() {
    m_serverTime->SetColours(kRed, Qt::black);
    m_serverTime->setText(QString::fromLatin1(lp::time::kUnableToObtainTime));
}

void CTimeDlg::ShowResult(const lp::time::ServerTime& server, lp::time::TimePoint now, int setError) {
    const std::int64_t difference = lp::time::DifferenceSeconds(now, server);
    m_serverTime->SetColours(kGreen, Qt::black);
    m_serverTime->setText(ToQString(lp::time::FormatLocalTime(server.unixSeconds)));
    m_system->setText(ToQString(lp::time::FormatLocalTime(now)));
    m_difference->SetColours(difference == 0 ? kGreen : kRed, Qt::black);
    m_difference->setText(ToQString(lp::time::FormatDifference(difference)));
    if (setError != 0) {
        // The fields show the clock as it still is; say plainly that it was not set.
        ShowRunError(ToQString(lp::FormatMessage(kUnableToSetClock, {lp::ErrorText(setError)})));
    }
}

void CTimeDlg::OnClear() {
    m_serverTime->clear();
    m_difference->clear();
}

void CTimeDlg::SetInputsEnabled(bool enabled) {
    m_server->setEnabled(enabled);
    m_preferV6->setEnabled(enabled);
    for (QRadioButton* button : m_protocolButtons) {
        button->setEnabled(enabled);
    }
    // Set Time starts a run of its own, so it waits like Go.
    m_setTime->setEnabled(enabled);
}

void CTimeDlg::GetReport(std::string& report) const {
    report += lp::time::Report({ToBytes(m_server->currentText()), ToBytes(m_system->text()),
                                ToBytes(m_serverTime->text()), ToBytes(m_difference->text())});
}
