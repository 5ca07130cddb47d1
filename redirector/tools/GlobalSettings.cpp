/*
 * Provides the single program-wide settings record, created on first use.
 */
#include "redirector/tools/GlobalSettings.h"

GlobalSettings& GlobalSettings::shared() {
    static GlobalSettings record;
    return record;
}
