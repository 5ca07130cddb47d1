// The Options menu's own choices: how the send box's line ends go out, and time stamps in the
// receive boxes. Both are kept in the settings file.

#include "bench/shell/FrameOptionsMenu.h"
#include "bench/shell/Unitnet.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>

#include <iterator>

namespace {

// The choices in menu order; the settings file keeps the position.
constexpr const char* LineEndBytes[] = {"\r\n", "\r", "\n", ""};
// Names in the same order as LineEndBytes. Index i is both the item's place in the menu and the
// SendLineEnd value kept in the settings file.
constexpr const char* LineEndItemNames[] = {"MN_LineEndCrLf", "MN_LineEndCr", "MN_LineEndLf",
                                            "MN_LineEndNone"};

} // namespace

// The action group makes the line-end items exclusive, and each item passes its own index to
// lineEndChosen. The items are created with empty captions.
void TFormNet::createOptionItems() {
    M02->addSeparator();
    MN_ShowTimeStamps = M02->addAction(QString::fromUtf8("显示时间戳"));
    MN_ShowTimeStamps->setObjectName(QStringLiteral("MN_ShowTimeStamps"));
    MN_ShowTimeStamps->setCheckable(true);
    connect(MN_ShowTimeStamps, &QAction::triggered, this, &TFormNet::MN_ShowTimeStampsClick);

    MN_LineEnd = M02->addMenu(QString::fromUtf8("发送行结束符"));
    MN_LineEnd->setObjectName(QStringLiteral("MN_LineEnd"));
    auto* choices = new QActionGroup(MN_LineEnd);
    for (int i = 0; i < static_cast<int>(std::size(LineEndItemNames)); ++i) {
        QAction* item = MN_LineEnd->addAction(QString());
        item->setObjectName(QString::fromLatin1(LineEndItemNames[i]));
        item->setCheckable(true);
        choices->addAction(item);
        connect(item, &QAction::triggered, this, [this, i] { lineEndChosen(i); });
        MN_LineEnds[static_cast<std::size_t>(i)] = item;
    }
    FramesMenu = new FrameOptionsMenu(M02, Frames);
    showOptionChecks();
}

// Sets every check from the stored fields, so the menu shows whatever values are now held.
void TFormNet::showOptionChecks() {
    MN_ShowTimeStamps->setChecked(ShowTimeStamps);
    for (std::size_t i = 0; i < MN_LineEnds.size(); ++i)
        MN_LineEnds[i]->setChecked(static_cast<std::int32_t>(i) == SendLineEnd);
    FramesMenu->showChoices();
}

void TFormNet::MN_ShowTimeStampsClick() {
    ShowTimeStamps = MN_ShowTimeStamps->isChecked();
}

void TFormNet::lineEndChosen(int choice) {
    SendLineEnd = choice;
    showOptionChecks();
}

// An out-of-range stored value falls back to index 0, "\r\n". For example, SendLineEnd 7 gives
// "\r\n".
QByteArray TFormNet::lineEndBytes() const {
    const bool known = SendLineEnd >= 0 && SendLineEnd < static_cast<int>(std::size(LineEndBytes));
    return QByteArray(LineEndBytes[known ? SendLineEnd : 0]);
}

// Passes the chosen line-end bytes to ReplaceLineEnd along with the group's length, and returns
// its result unchanged.
int TFormNet::applyLineEnd(GroupBuffer& group, int len) const {
    const QByteArray bytes = lineEndBytes();
    return ReplaceLineEnd(group, len, {bytes.constData(), static_cast<std::size_t>(bytes.size())});
}
