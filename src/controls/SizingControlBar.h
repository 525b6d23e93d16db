#pragma once

#include <QDockWidget>
#include <QSize>
#include <QString>
#include <array>

class SettingsStore;

// A dockable, resizable bar that keeps a size of its own for each way it can stand: docked at the top or
// bottom ("horizontal"), docked left or right ("vertical") and floating. Moving it between these brings
// back the size it last had there; LoadState and SaveState keep the three sizes in the profile.
class CSizingControlBar final : public QDockWidget {
    Q_OBJECT
public:
    enum Mode { Horizontal, Vertical, Floating };

    CSizingControlBar(const QString& caption, int id, QWidget* parent = nullptr);

    int Id() const { return m_id; }
    Mode CurrentMode() const;
    QSize StateSize(Mode mode) const { return m_sizes[mode]; }
    // Never below the mode's minimum.
    void SetStateSize(Mode mode, QSize size);
    QSize MinimumStateSize(Mode mode) const { return m_minimums[mode]; }
    void SetMinimumStateSize(Mode mode, QSize size);

    // The profile section of the sizes: the profile name and the identifier joined as "%s-SCBar-%d".
    static QString SectionName(const QString& profileName, int id);
    // Each stored size replaces the current one (raised to the minimum); a missing value keeps it.
    void LoadState(const SettingsStore& profile, const QString& profileName);
    void SaveState(SettingsStore& profile, const QString& profileName) const;

    // Gives the bar the size kept for the way it stands now, and from then on follows its resizes.
    void ApplyStateSize();

    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void FollowModeChange();

    int m_id;
    std::array<QSize, 3> m_sizes;
    std::array<QSize, 3> m_minimums;
    Mode m_mode = Vertical;
    bool m_tracking = false;
    bool m_applyPending = false;
};
