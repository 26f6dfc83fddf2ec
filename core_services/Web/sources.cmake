# Web and file download requests (paths relative to core_services/).
set(CORE_WEB_SOURCES
  Web/CoreWebClient.cpp
  Web/FileDownloaderStatusCode.cpp
  Web/FileDownloadRequest.cpp
  Web/WebRequest.cpp
)
