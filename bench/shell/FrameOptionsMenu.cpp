/*
 * Builds the Options menu's frame items and keeps them in step with the window's FrameOptions.
 * Each item's triggered handler writes its choice into the shared FrameOptions and emits
 * changed(). Choices that other items depend on (the gap and the checksum kind) first call
 * showChoices, which redraws every check mark, visibility and enabled state from FrameOptions.
 * choicesLoaded reuses it after the settings are read. Each choice list sits in its own
 * QActionGroup. Its QAction vector is kept in the order showChoices indexes by.
 */
#include "bench/shell/FrameOptionsMenu.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>

#include <algorithm>
#include <array>

namespace {

// showChoices indexes gapChoices by position in this array; a gap not listed lands one past the
// end, on the hidden extra item.
constexpr std::array<int, 9> OfferedGapsMs{0, 5, 10, 20, 50, 100, 200, 500, 1000};
// Paired by index with Orders: item i selects Orders[i], and checkOrders keeps that order.
constexpr std::array<const char*, 2> OrderItemNames{"MN_CheckLowFirst", "MN_CheckHighFirst"};
constexpr std::array<ChecksumByteOrder, 2> Orders{ChecksumByteOrder::LowFirst,
                                                  ChecksumByteOrder::HighFirst};

// 20 gives "20 ms"; the offered items and the hidden extra item share this form.
QString gapCaption(int ms) {
    return QStringLiteral("%1 ms").arg(ms);
}

// Joins prefix and name as Latin-1: a kind named X gives the object name "MN_Check_X".
QString named(const char* prefix, std::string_view name) {
    return QString::fromLatin1(prefix) +
           QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
}

} // namespace

FrameOptionsMenu::FrameOptionsMenu(QMenu* options, FrameOptions& frames)
    : QObject(options), m_frames(frames) {
    options->addSeparator();
    QMenu* framesMenu = options->addMenu(QString::fromUtf8("数据帧"));
    framesMenu->setObjectName(QStringLiteral("MN_Frames"));
    grouping = framesMenu->addAction(QString::fromUtf8("按帧分组"));
    grouping->setObjectName(QStringLiteral("MN_FrameGrouping"));
    grouping->setCheckable(true);
    // Grouping affects no other item, so the handler skips showChoices.
    connect(grouping, &QAction::triggered, this, [this](bool on) {
        m_frames.grouping = on;
        Q_EMIT changed();
    });
    gapMenu = framesMenu->addMenu(QString::fromUtf8("帧间隔"));
    gapMenu->setObjectName(QStringLiteral("MN_FrameGap"));
    // A QActionGroup is exclusive by default, so checking one gap unchecks the others.
    auto* gaps = new QActionGroup(gapMenu);
    for (int ms : OfferedGapsMs) {
        QAction* item =
            addChoice(gapMenu, gaps, QStringLiteral("MN_FrameGap%1").arg(ms), gapCaption(ms));
        connect(item, &QAction::triggered, this, [this, ms] { gapChosen(ms); });
        gapChoices.push_back(item);
    }
    // A gap the settings file holds that the list does not offer.
    QAction* other = addChoice(gapMenu, gaps, QStringLiteral("MN_FrameGapOther"), QString());
    other->setVisible(false);
    gapChoices.push_back(other);
    lineEnd = framesMenu->addAction(QString::fromUtf8("行结束符结束一帧"));
    lineEnd->setObjectName(QStringLiteral("MN_FrameLineEnd"));
    lineEnd->setCheckable(true);
    connect(lineEnd, &QAction::triggered, this, [this](bool on) {
        m_frames.endAtLineEnd = on;
        Q_EMIT changed();
    });

    showSent = options->addAction(QString::fromUtf8("显示发送数据"));
    showSent->setObjectName(QStringLiteral("MN_ShowSent"));
    showSent->setCheckable(true);
    connect(showSent, &QAction::triggered, this, [this](bool on) {
        m_frames.showSent = on;
        Q_EMIT changed();
    });

    checkMenu = options->addMenu(QString::fromUtf8("校验接收帧"));
    checkMenu->setObjectName(QStringLiteral("MN_CheckFrames"));
    auto* kinds = new QActionGroup(checkMenu);
    checkOff =
        addChoice(checkMenu, kinds, QStringLiteral("MN_CheckOff"), QString::fromUtf8("不校验"));
    connect(checkOff, &QAction::triggered, this, [this] { checkChosen(nullptr); });
    // The handlers keep the address of each catalogue entry, and showChoices matches by address.
    // kinds() must therefore return the same storage on every call.
    for (const ChecksumKind& kind : ChecksumCatalogue::kinds()) {
        QAction* item =
            addChoice(checkMenu, kinds, named("MN_Check_", kind.name),
                      QString::fromLatin1(kind.displayName.data(),
                                          static_cast<qsizetype>(kind.displayName.size())));
        connect(item, &QAction::triggered, this, [this, &kind] { checkChosen(&kind); });
        checkKinds.push_back(item);
    }
    checkMenu->addSeparator();
    // A separate group, so one kind and one byte order can be checked at the same time.
    auto* orders = new QActionGroup(checkMenu);
    for (std::size_t i = 0; i < Orders.size(); ++i) {
        QAction* item =
            addChoice(checkMenu, orders, QString::fromLatin1(OrderItemNames[i]), QString());
        const ChecksumByteOrder order = Orders[i];
        connect(item, &QAction::triggered, this, [this, order] { orderChosen(order); });
        checkOrders.push_back(item);
    }

    QMenu* captureMenu = options->addMenu(QString::fromUtf8("接收文件格式"));
    captureMenu->setObjectName(QStringLiteral("MN_CaptureFormat"));
    auto* formats = new QActionGroup(captureMenu);
    // Must follow CaptureFormat's order, because showChoices indexes captureFormats by the enum's
    // value.
    for (CaptureFormat format : {CaptureFormat::AsShown, CaptureFormat::RawBytes,
                                 CaptureFormat::TimeStampedLog, CaptureFormat::Csv}) {
        QAction* item = addChoice(captureMenu, formats,
                                  named("MN_Capture_", captureFormatName(format)), QString());
        connect(item, &QAction::triggered, this, [this, format] {
            m_frames.capture = format;
            Q_EMIT changed();
        });
        captureFormats.push_back(item);
    }
    // Marks the starting choices from the FrameOptions the window passed in.
    showChoices();
}

QAction* FrameOptionsMenu::addChoice(QMenu* menu, QActionGroup* group, const QString& name,
                                     const QString& caption) {
    QAction* item = menu->addAction(caption);
    item->setObjectName(name);
    item->setCheckable(true);
    group->addAction(item);
    return item;
}

void FrameOptionsMenu::showChoices() {
    grouping->setChecked(m_frames.grouping);
    lineEnd->setChecked(m_frames.endAtLineEnd);
    showSent->setChecked(m_frames.showSent);
    // gapMs 20 gives index 3. gapMs 35 is not offered: the index is 9, and the extra item shows
    // with the caption "35 ms".
    const auto offered = std::find(OfferedGapsMs.begin(), OfferedGapsMs.end(), m_frames.gapMs);
    QAction* other = gapChoices.back();
    other->setVisible(offered == OfferedGapsMs.end());
    other->setText(gapCaption(m_frames.gapMs));
    gapChoices[static_cast<std::size_t>(offered - OfferedGapsMs.begin())]->setChecked(true);

    // The loop below checks the item whose catalogue entry has the same address as the chosen
    // kind; none does when the check is off.
    checkOff->setChecked(m_frames.check.kind == nullptr);
    const auto all = ChecksumCatalogue::kinds();
    for (std::size_t i = 0; i < all.size(); ++i)
        if (&all[i] == m_frames.check.kind) checkKinds[i]->setChecked(true);
    // The order matters only for checksums of more than one byte.
    const bool ordered = m_frames.check.kind && m_frames.check.kind->width > 1;
    for (std::size_t i = 0; i < Orders.size(); ++i) {
        // Order items stay checked by the stored order even while disabled.
        checkOrders[i]->setEnabled(ordered);
        checkOrders[i]->setChecked(m_frames.check.order == Orders[i]);
    }
    captureFormats[static_cast<std::size_t>(m_frames.capture)]->setChecked(true);
}

void FrameOptionsMenu::choicesLoaded() {
    showChoices();
    // Shown first, then announced, so the panes take up the values just read.
    Q_EMIT changed();
}

void FrameOptionsMenu::gapChosen(int ms) {
    m_frames.gapMs = ms;
    // showChoices hides the extra gap item once an offered gap is chosen.
    showChoices();
    Q_EMIT changed();
}

void FrameOptionsMenu::checkChosen(const ChecksumKind* kind) {
    // The whole choice, its order included, is replaced by what the catalogue gives for the kind.
    // showChoices then updates the order items' checks and enabled state.
    m_frames.check = kind ? ChecksumCatalogue::choice(*kind) : ChecksumChoice{};
    showChoices();
    Q_EMIT changed();
}

void FrameOptionsMenu::orderChosen(ChecksumByteOrder order) {
    // The group already moved the check mark, and the order changes no other item, so there is no
    // redraw.
    m_frames.check.order = order;
    Q_EMIT changed();
}
