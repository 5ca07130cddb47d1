#pragma once

// The JUnit XML report of a sequence run, which CI systems show: one test suite for the file,
// one test case per step run, in the order they ran, with a failure child for a failed one.

#include "bench/automation/SequenceStepResult.h"

#include <QString>

#include <vector>

class QIODevice;

class SequenceJUnitReport {
public:
    explicit SequenceJUnitReport(QString suiteName) : m_suiteName(std::move(suiteName)) {}

    void add(const SequenceStepResult& result);
    // False when the device did not take the whole report.
    bool write(QIODevice& out) const;

private:
    struct Case {
        QString name; // "line 7: expect "OK""
        bool passed;
        double seconds;
        QString detail;
    };

    QString m_suiteName;
    std::vector<Case> m_cases;
};
