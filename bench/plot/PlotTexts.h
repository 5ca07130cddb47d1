#pragma once

#include <QString>

// The plot window's captions and messages in English or Chinese, chosen like the bench's.
struct PlotTexts {
    QString windowTitle;
    QString pause;
    QString autoScale;
    QString clear;
    QString exportCsv;
    QString exportPng;
    QString points;
    QString timeAxis;
    QString valueAxis;
    QString readoutHint;
    QString csvFilter;
    QString pngFilter;
    QString saveFailed;    // %1: the file
    QString droppedLines;  // %1: count, %2: the longest line kept in bytes
    QString refusedValues; // %1: count, %2: the most series shown
    QString readout;       // %1 series, %2 time in s, %3 value

    static const PlotTexts& of(bool english);
};
