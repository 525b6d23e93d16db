#include "controls/SizingControlBar.h"

#include <QMainWindow>
#include <QResizeEvent>
#include <QTimer>

#include "settings/SettingsStore.h"

namespace {

struct SizeNames {
    const char* cx;
    const char* cy;
};

constexpr std::array<SizeNames, 3> kNames{{
    {"sizeHorzCX", "sizeHorzCY"},
    {"sizeVertCX", "sizeVertCY"},
    {"sizeFloatCX", "sizeFloatCY"},
}};

QSize AtLeast(QSize size, QSize minimum) {
    return size.expandedTo(minimum);
}

}  // namespace

CSizingControlBar::CSizingControlBar(const QString& caption, int id, QWidget* parent)
    : QDockWidget(caption, parent),
      m_id(id),
      m_sizes{QSize(200, 100), QSize(150, 400), QSize(160, 400)},
      m_minimums{QSize(80, 32), QSize(80, 32), QSize(100, 80)} {
    connect(this, &QDockWidget::topLevelChanged, this, &CSizingControlBar::FollowModeChange);
    connect(this, &QDockWidget::dockLocationChanged, this, &CSizingControlBar::FollowModeChange);
}

CSizingControlBar::Mode CSizingControlBar::CurrentMode() const {
    if (isFloating()) {
        return Floating;
    }
    const auto* frame = qobject_cast<const QMainWindow*>(parentWidget());
    const Qt::DockWidgetArea area = frame != nullptr
                                        ? frame->dockWidgetArea(const_cast<CSizingControlBar*>(this))
                                        : Qt::LeftDockWidgetArea;
    return area == Qt::TopDockWidgetArea || area == Qt::BottomDockWidgetArea ? Horizontal : Vertical;
}

void CSizingControlBar::SetStateSize(Mode mode, QSize size) {
    m_sizes[mode] = AtLeast(size, m_minimums[mode]);
}

void CSizingControlBar::SetMinimumStateSize(Mode mode, QSize size) {
    m_minimums[mode] = size;
    m_sizes[mode] = AtLeast(m_sizes[mode], size);
}

QString CSizingControlBar::SectionName(const QString& profileName, int id) {
    return QString::asprintf("%s-SCBar-%d", profileName.toUtf8().constData(), id);
}

void CSizingControlBar::LoadState(const SettingsStore& profile, const QString& profileName) {
    const QString section = SectionName(profileName, m_id);
    for (int mode = Horizontal; mode <= Floating; ++mode) {
        std::int32_t cx = m_sizes[mode].width();
        std::int32_t cy = m_sizes[mode].height();
        profile.ReadNumber(section, QLatin1String(kNames[mode].cx), cx);
        profile.ReadNumber(section, QLatin1String(kNames[mode].cy), cy);
        SetStateSize(Mode(mode), QSize(cx, cy));
    }
}

void CSizingControlBar::SaveState(SettingsStore& profile, const QString& profileName) const {
    const QString section = SectionName(profileName, m_id);
    for (int mode = Horizontal; mode <= Floating; ++mode) {
        profile.WriteNumber(section, QLatin1String(kNames[mode].cx), m_sizes[mode].width());
        profile.WriteNumber(section, QLatin1String(kNames[mode].cy), m_sizes[mode].height());
    }
}

QSize CSizingControlBar::sizeHint() const {
    return m_sizes[CurrentMode()];
}

void CSizingControlBar::ApplyStateSize() {
    m_applyPending = false;
    m_mode = CurrentMode();
    const QSize size = m_sizes[m_mode];
    if (m_mode == Floating) {
        resize(size);
    } else if (auto* frame = qobject_cast<QMainWindow*>(parentWidget())) {
        const bool across = m_mode == Vertical;
        frame->resizeDocks({this}, {across ? size.width() : size.height()},
                           across ? Qt::Horizontal : Qt::Vertical);
    }
    m_tracking = true;
}

void CSizingControlBar::FollowModeChange() {
    if (CurrentMode() == m_mode && !m_applyPending) {
        return;
    }
    // Resizes that come with the move are the layout's, not the user's: they must not overwrite the
    // size kept for the new place, which is applied once the move has settled.
    m_mode = CurrentMode();
    m_tracking = false;
    if (!m_applyPending) {
        m_applyPending = true;
        QTimer::singleShot(0, this, &CSizingControlBar::ApplyStateSize);
    }
}

void CSizingControlBar::resizeEvent(QResizeEvent* event) {
    QDockWidget::resizeEvent(event);
    if (CurrentMode() != m_mode) {
        FollowModeChange();
    } else if (m_tracking) {
        SetStateSize(m_mode, event->size());
    }
}
