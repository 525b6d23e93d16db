#include "tools/routes/page/RouteTableDlg.h"

#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QVBoxLayout>

#include "controls/ResultList.h"
#include "core/PostBatch.h"
#include "framework/TextConvert.h"
#include "mib/MibMessages.h"
#include "tools/routes/engine/RouteTableEngine.h"

namespace {

constexpr int kInterfacesKey = 1;
constexpr int kRoutesKey = 2;

}  // namespace

CRouteTableDlg::CRouteTableDlg(AppSettings& settings, QWidget* parent)
    : CToolPage(tr("Route Table"), settings, parent),
      m_lists(new QWidget(this)),
      m_routes(
          new CResultList(CResultList::ColumnsOf(lp::routes::RouteColumns(), {2, 50, 50, 50, 0}), m_lists)),
      m_interfaces(
          new CResultList(CResultList::ColumnsOf(lp::routes::InterfaceColumns(), {60, 0}), m_lists)) {
    auto* grid = new QGridLayout(Form());
    grid->setContentsMargins(11, 11, 11, 6);
    AddRunButtons(grid, 0, kFormColumns - 1);
    grid->setColumnStretch(0, 1);

    // Both lists share the result area: the routes above, the interfaces below.
    auto* column = new QVBoxLayout(m_lists);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(new QLabel(ToQString(lp::routes::kRouteLabel), m_lists));
    column->addWidget(m_routes, 3);
    column->addWidget(new QLabel(ToQString(lp::routes::kInterfaceLabel), m_lists));
    column->addWidget(m_interfaces, 2);
    m_routes->header()->setStretchLastSection(true);
    // The Interface column holds the next hop of a link without a physical address.
    m_routes->SetAddressColumns({0, 2, 3});
    m_interfaces->header()->setStretchLastSection(true);
}

QWidget* CRouteTableDlg::ResultControl() const {
    return m_lists;
}

void CRouteTableDlg::OnGo() {
    OnClear();
    StartWorker([this](lp::WorkerLink& link) {
        lp::PostBatch<lp::ListRow> interfaces(link, kInterfacesKey, [this](std::vector<lp::ListRow>&& batch) {
            m_interfaces->AppendRows(batch);
        });
        lp::PostBatch<lp::ListRow> routes(
            link, kRoutesKey, [this](std::vector<lp::ListRow>&& batch) { m_routes->AppendRows(batch); });
        const lp::routes::Events events{[&interfaces](lp::ListRow&& row) { interfaces.Add(std::move(row)); },
                                        [&routes](lp::ListRow&& row) { routes.Add(std::move(row)); }};
        if (lp::routes::Run(events, link.Cancel()) == lp::routes::Outcome::InitFailed) {
            PostRunError(link, QString::fromUtf8(lp::mib::kCouldNotInitialize));
        }
    });
}

void CRouteTableDlg::OnClear() {
    m_routes->clear();
    m_interfaces->clear();
}

void CRouteTableDlg::SetInputsEnabled(bool /*enabled*/) {}

void CRouteTableDlg::GetReport(std::string& report) const {
    report += lp::routes::Report(m_interfaces->Rows(), m_routes->Rows());
}
