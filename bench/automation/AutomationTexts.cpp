/*
 * Holds the two fixed sets of captions used by the automation dialogs and the pane. Each set is a
 * static aggregate built once and handed out by reference. nameButtons applies the chosen set's OK
 * and Cancel captions to a dialog's button box.
 */
#include "bench/automation/AutomationTexts.h"

#include <QDialogButtonBox>
#include <QPushButton>

// Function-local statics are built on first use and live until the program exits. This is why the
// returned reference may be kept by the editors for as long as they exist.
const AutomationTexts& AutomationTexts::of(bool english) {
    // Aggregate initialization assigns values in the order the fields are declared. Every entry
    // must therefore stay in the header's order, with all 47 present. Inserting a field in the
    // header without inserting its text here shifts every later caption. The trailing space in
    // "[on] " makes it as long as "[off]".
    static const AutomationTexts English{
        QStringLiteral("Buttons..."),
        QStringLiteral("Add, edit, delete and order the quick-send buttons"),
        QStringLiteral("Replies..."),
        QStringLiteral("Automatic replies to received frames"),
        QStringLiteral("%1: %2 bytes sent"),
        QStringLiteral("the serial port is not open"),
        QStringLiteral("the socket is not open"),
        QStringLiteral("sending failed"),
        QStringLiteral("no target to send to"),

        QStringLiteral("Add"),
        QStringLiteral("Delete"),
        QStringLiteral("Up"),
        QStringLiteral("Down"),

        QStringLiteral("Data"),
        QStringLiteral("text with \\r \\n \\t \\\\ \\xHH, or hex bytes"),
        QStringLiteral("Hex bytes"),
        QStringLiteral("Line end"),
        QStringLiteral("Checksum"),
        QStringLiteral("None"),

        QStringLiteral("OK"),
        QStringLiteral("Cancel"),
        QStringLiteral("[on] "),
        QStringLiteral("[off]"),

        QStringLiteral("Quick-send buttons"),
        QStringLiteral("Name"),
        QStringLiteral("Button %1"),

        QStringLiteral("Automatic replies"),
        QStringLiteral("On"),
        {QStringLiteral("Text"), QStringLiteral("Hex"), QStringLiteral("Regular expression")},
        QStringLiteral("A received frame holds"),
        QStringLiteral("Reply"),
        QStringLiteral("Delay"),
        QStringLiteral(" ms"),
        QStringLiteral("Replies sent: %1"),
        QStringLiteral("Row %1: %2"),

        QStringLiteral("Sequence"),
        QStringLiteral("Load..."),
        QStringLiteral("Save..."),
        QStringLiteral("Run"),
        QStringLiteral("Stop"),
        {QStringLiteral("Result"), QStringLiteral("Time"), QStringLiteral("Line"),
         QStringLiteral("Step")},
        QStringLiteral("Test sequences (*.seq *.txt);;All files (*)"),
        QStringLiteral("Load a test sequence"),
        QStringLiteral("Save the test sequence"),
        QStringLiteral("Line %1: %2"),
        QStringLiteral("Running..."),
        QStringLiteral("%1 passed, %2 failed"),
    };
    // Must have the same count and order as the English set. The pattern kinds must also stay in
    // ReplyPatternKind's order.
    static const AutomationTexts Chinese{
        QStringLiteral("按钮..."),
        QStringLiteral("添加、编辑、删除和排列快捷发送按钮"),
        QStringLiteral("自动应答..."),
        QStringLiteral("收到的数据帧的自动应答"),
        QStringLiteral("%1: 已发送 %2 字节"),
        QStringLiteral("串口没有打开"),
        QStringLiteral("网络尚未连接"),
        QStringLiteral("发送失败"),
        QStringLiteral("没有发送对象"),

        QStringLiteral("添加"),
        QStringLiteral("删除"),
        QStringLiteral("上移"),
        QStringLiteral("下移"),

        QStringLiteral("数据"),
        QStringLiteral("文本，可用 \\r \\n \\t \\\\ \\xHH，或十六进制字节"),
        QStringLiteral("十六进制字节"),
        QStringLiteral("行结束符"),
        QStringLiteral("校验"),
        QStringLiteral("无"),

        QStringLiteral("确定"),
        QStringLiteral("取消"),
        QStringLiteral("[启用]"),
        QStringLiteral("[停用]"),

        QStringLiteral("快捷发送按钮"),
        QStringLiteral("名称"),
        QStringLiteral("按钮 %1"),

        QStringLiteral("自动应答"),
        QStringLiteral("启用"),
        {QStringLiteral("文本"), QStringLiteral("十六进制"), QStringLiteral("正则表达式")},
        QStringLiteral("收到的帧包含"),
        QStringLiteral("应答"),
        QStringLiteral("延时"),
        QStringLiteral(" 毫秒"),
        QStringLiteral("已应答: %1 次"),
        QStringLiteral("第 %1 行: %2"),

        QStringLiteral("测试序列"),
        QStringLiteral("载入..."),
        QStringLiteral("保存..."),
        QStringLiteral("运行"),
        QStringLiteral("停止"),
        {QStringLiteral("结果"), QStringLiteral("时间"), QStringLiteral("行"),
         QStringLiteral("步骤")},
        QStringLiteral("测试序列 (*.seq *.txt);;所有文件 (*)"),
        QStringLiteral("载入测试序列"),
        QStringLiteral("保存测试序列"),
        QStringLiteral("第 %1 行: %2"),
        QStringLiteral("正在运行..."),
        QStringLiteral("%1 项通过, %2 项失败"),
    };
    // Any value other than true gives the Chinese set.
    return english ? English : Chinese;
}

// The box must hold both an OK and a Cancel button, because QDialogButtonBox::button returns null
// for a button it lacks.
void AutomationTexts::nameButtons(QDialogButtonBox* box) const {
    box->button(QDialogButtonBox::Ok)->setText(ok);
    box->button(QDialogButtonBox::Cancel)->setText(cancel);
}
