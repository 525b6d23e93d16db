// The Ping page's fields, statistics group and buttons.
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QSpinBox>

#include "controls/ValueLabel.h"
#include "icmp/graph/ResponseGraph.h"
#include "tools/ping/engine/PingReport.h"
#include "tools/ping/page/PingDlg.h"

namespace {

constexpr QSize kGraphSize(330, 136);
constexpr int kValueWidth = 76;

QLabel* Label(const char* text, QWidget* buddy, QWidget* parent) {
    auto* label = new QLabel(QString::fromLatin1(text), parent);
    label->setBuddy(buddy);
    return label;
}

}  // namespace

void CPingDlg::BuildForm() {
    QGridLayout* grid = BuildTargetRow(QString::fromLatin1(lp::ping::kAddressLabel), m_address);
    auto* numbers = new QGridLayout;
    int place = 0;
    for (auto [label, spin, unit] : {std::tuple{lp::ping::kTimeoutLabel, m_timeout, "ms"},
                                     std::tuple{lp::ping::kDelayLabel, m_delay, "ms"},
                                     std::tuple{lp::ping::kPacketSizeLabel, m_packetSize, "bytes"}}) {
        numbers->addWidget(Label(label, spin, Form()), 0, place);
        numbers->addWidget(spin, 0, place + 1);
        numbers->addWidget(new QLabel(QString::fromLatin1(unit), Form()), 0, place + 2);
        place += 3;
    }
    numbers->addWidget(Label("Number of Pings:", m_numPings, Form()), 1, 0);
    numbers->addWidget(m_numPings, 1, 1);
    numbers->addWidget(m_endless, 1, 3, 1, 3);
    numbers->addWidget(m_nameLookup, 1, 6, 1, 3);
    numbers->addWidget(m_preferV6, 1, 9, 1, 3);
    numbers->setColumnStretch(place + 3, 1);
    grid->addLayout(numbers, 1, 0, 1, kFormColumns);
    grid->addWidget(BuildStatistics(), 2, 0, 1, kFormColumns);
}

QGroupBox* CPingDlg::BuildStatistics() {
    auto* group = new QGroupBox(tr("Statistics"), Form());
    auto* row = new QHBoxLayout(group);
    m_graph->setParent(group);
    m_graph->setFixedSize(kGraphSize);
    row->addWidget(m_graph);
    auto* values = new QGridLayout;
    const char* labels[] = {lp::ping::kMaxLabel, lp::ping::kMinLabel, lp::ping::kAvgLabel,
                            lp::ping::kLostLabel, lp::ping::kLossLabel};
    for (int i = 0; i < static_cast<int>(m_statistics.size()); ++i) {
        auto* value = new CValueLabel(QString(), group);
        value->setFixedWidth(kValueWidth);
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        value->setContentsMargins(4, 1, 4, 1);
        value->SetColours(i < Lost ? QColor(255, 255, 0) : QColor(0, 255, 0), Qt::black);
        m_statistics[i] = value;
        values->addWidget(new QLabel(QString::fromLatin1(labels[i]), group), i, 0);
        values->addWidget(value, i, 1);
    }
    row->addLayout(values);
    row->addStretch(1);
    return group;
}
