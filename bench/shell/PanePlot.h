#pragma once

// A pane's live plot: the Options menu item opens the plot window, and from then on the pane
// hands it every byte it receives, whatever its receive box shows. The window is made on first
// use and kept (closing only hides it), so reopening shows what it gathered. GUI thread.

#include <QObject>
#include <QString>

#include <cstdint>
#include <memory>

class PlotWindow;
class Prompts;
class QWidget;

class PanePlot : public QObject {
    Q_OBJECT
public:
    PanePlot(Prompts& prompts, QString title, QObject* parent = nullptr);
    ~PanePlot() override;

    // Shows the window, raised when it is open already.
    void open();
    // Captions in English (true) or Chinese, now and when the window opens.
    void setEnglish(bool english);
    // Received bytes; ignored until the window was opened.
    void feed(const std::uint8_t* data, int len);

    PlotWindow* window() const { return m_window.get(); }

private:
    void showTexts();

    Prompts& m_prompts;
    QString m_title;
    bool m_english = false;
    std::unique_ptr<PlotWindow> m_window;
};
