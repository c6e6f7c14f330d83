#pragma once

#include "services.h"

// Opens web pages with the desktop's default browser.
class SdlBrowser : public Browser {
public:
    explicit SdlBrowser(Logger& log) : log_(log) {}
    bool open(const std::string& url) override;

private:
    Logger& log_;
};
