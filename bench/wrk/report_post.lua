-- wrk: one error report posted as the library posts it: the form field data, its body read from
-- the file FENWIX_REPORT_BODY names (written by fenwix_report_body).
local file = assert(io.open(assert(os.getenv("FENWIX_REPORT_BODY")), "rb"))
wrk.method = "POST"
wrk.body = file:read("*a")
file:close()
wrk.headers["Content-Type"] = "application/x-www-form-urlencoded"
