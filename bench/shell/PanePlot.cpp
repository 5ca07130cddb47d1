/*
 * Holds one pane's plot window. open creates it on first use and applies the language and a title
 * of the form "plot title - pane title". feed passes received bytes to the window only once it
 * exists.
 */
#include "bench/shell/PanePlot.h"

#include "bench/plot/PlotWindow.h"

PanePlot::PanePlot(Prompts& prompts, QString title, QObject* parent)
    : QObject(parent), m_prompts(prompts), m_title(std::move(title)) {}

PanePlot::~PanePlot() = default;

void PanePlot::setEnglish(bool english) {
    m_english = english;
    // The language is stored even without a window; open applies it when the window is made.
    if (m_window) showTexts();
}

void PanePlot::showTexts() {
    m_window->setEnglish(m_english);
    m_window->setWindowTitle(PlotTexts::of(m_english).windowTitle + QStringLiteral(" - ") +
                             m_title);
}

void PanePlot::open() {
    if (!m_window) {
        // Made once and owned here through unique_ptr rather than by a Qt parent; later opens only
        // show and raise it.
        m_window = std::make_unique<PlotWindow>(m_prompts);
        showTexts();
    }
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

void PanePlot::feed(const std::uint8_t* data, int len) {
    if (!m_window || len <= 0) return;
    // Each call copies the bytes into a new QByteArray for the window.
    m_window->addText(QByteArray(reinterpret_cast<const char*>(data), len));
}
