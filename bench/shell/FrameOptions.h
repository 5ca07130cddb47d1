#pragma once

// The window's choices for frames, shared by both panes: whether received data is grouped into
// frames (by a silence gap, optionally at line ends), whether what a pane sends shows in its
// receive box, which checksum received frames are checked with, and the receive file's format.
// Everything off is the default, and then the panes show and capture chunks as they always did.

#include "bench/datapath/CaptureFormat.h"
#include "bench/datapath/ChecksumCatalogue.h"
#include "bench/datapath/FrameAssembler.h"

struct FrameOptions {
    static constexpr int DefaultGapMs = 20;
    static constexpr int MaxGapMs = 60000;

    bool grouping = false; // frames by gap and line end; off: every chunk as read is a frame
    int gapMs = DefaultGapMs;
    bool endAtLineEnd = false;
    bool showSent = false;
    ChecksumChoice check{}; // kind null: received frames are not checked
    CaptureFormat capture = CaptureFormat::AsShown;

    // The assembler's rules these choices make.
    FrameRules rules() const {
        FrameRules rules;
        if (grouping) {
            rules.gap = std::chrono::milliseconds(gapMs);
            rules.endAtLineEnd = endAtLineEnd;
        }
        return rules;
    }
    // Any choice that needs frames rather than chunks as read.
    bool framed() const {
        return grouping || showSent || check.kind != nullptr || capture != CaptureFormat::AsShown;
    }
};
