/*
 * Holds the plot window's captions in two fixed tables, English and Chinese. Each table is built
 * on the first call and returned by reference, so the pointer PlotWindow keeps stays valid until
 * the program exits.
 */
#include "bench/plot/PlotTexts.h"

const PlotTexts& PlotTexts::of(bool english) {
    // Entries fill the PlotTexts members in declaration order. A member added to the struct needs
    // a text at the same place in both tables, or it stays empty there.
    static const PlotTexts English{
        QStringLiteral("Plot"),
        QStringLiteral("Pause"),
        QStringLiteral("Auto-scale"),
        QStringLiteral("Clear"),
        QStringLiteral("Export CSV..."),
        QStringLiteral("Export PNG..."),
        QStringLiteral("Points per series:"),
        QStringLiteral("Time (s)"),
        QStringLiteral("Value"),
        QStringLiteral("Wheel: zoom, drag: zoom to area, right click: zoom out"),
        QStringLiteral("CSV files (*.csv);;All files (*)"),
        QStringLiteral("PNG images (*.png);;All files (*)"),
        QStringLiteral("Could not write %1."),
        QStringLiteral("%1 lines longer than %2 bytes ignored."),
        QStringLiteral("%1 values ignored: at most %2 series."),
        QStringLiteral("%1: %2 s, %3"),
    };
    // The %1, %2 and %3 markers must match the English entries, because the window fills both with
    // the same arg calls.
    static const PlotTexts Chinese{
        QStringLiteral("曲线图"),
        QStringLiteral("暂停"),
        QStringLiteral("自动缩放"),
        QStringLiteral("清除"),
        QStringLiteral("导出 CSV..."),
        QStringLiteral("导出 PNG..."),
        QStringLiteral("每条曲线点数:"),
        QStringLiteral("时间 (秒)"),
        QStringLiteral("数值"),
        QStringLiteral("滚轮: 缩放, 拖动: 放大区域, 右键: 缩小"),
        QStringLiteral("CSV 文件 (*.csv);;所有文件 (*)"),
        QStringLiteral("PNG 图像 (*.png);;所有文件 (*)"),
        QStringLiteral("无法写入 %1。"),
        QStringLiteral("已忽略 %1 行超过 %2 字节的数据。"),
        QStringLiteral("已忽略 %1 个数值: 最多 %2 条曲线。"),
        QStringLiteral("%1: %2 秒, %3"),
    };
    // false selects the Chinese table.
    return english ? English : Chinese;
}
