#include "bench/shell/PanePlot.h"

#include "bench/plot/PlotWindow.h"

PanePlot::PanePlot(Prompts& prompts, QString title, QObject* parent)
    : QObject(parent), m_prompts(prompts), m_title(std::move(title)) {}

PanePlot::~PanePlot() = default;

void PanePlot::open(bool english) {
    if (!m_window) m_window = std::make_unique<PlotWindow>(m_prompts);
    m_window->setEnglish(english);
    m_window->setWindowTitle(PlotTexts::of(english).windowTitle + QStringLiteral(" - ") + m_title);
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

void PanePlot::feed(const std::uint8_t* data, int len) {
    if (!m_window || len <= 0) return;
    m_window->addText(QByteArray(reinterpret_cast<const char*>(data), len));
}
