-- wrk script of bench/service_counting.sh: every connection fetches PATH until
-- SECONDS less the drain have passed, then DRAIN_PATH, which counts nothing, so that
-- every PATH request sent has had its answer when wrk stops and the service's count
-- can be held to the answers exactly. A reply to PATH is told by its length, BYTES.
-- DELAY_MS, when above 0, paces each connection: that long between its requests.
-- Run from the checkout's root (it loads bench/spread_load.lua).
--
--   wrk ... -s bench/counted_load.lua URL -- PATH BYTES SECONDS DRAIN_PATH [DELAY_MS]

local drain_seconds = 2
local threads = {}

-- Threads spread over the processes of WRK_PORTS, if set (bench/spread_load.lua).
dofile("bench/spread_load.lua")
local spread = setup
function setup(thread)
  spread(thread)
  table.insert(threads, thread)
end

local path, drain_path, bytes, counting_until, delay_ms
sent, answered, refused = 0, 0, 0

function init(args)
  path, bytes, drain_path = args[1], tonumber(args[2]), args[4]
  counting_until = os.time() + tonumber(args[3]) - drain_seconds
  delay_ms = tonumber(args[5] or "0")
end

-- wrk calls request() once to check the script and never sends that one: it goes to
-- the drain path, which is not counted.
local checked = false
function request()
  if checked and os.time() < counting_until then
    sent = sent + 1
    return wrk.format("GET", wrk.path .. path)
  end
  checked = true
  return wrk.format("GET", wrk.path .. drain_path)
end

function delay()
  return delay_ms
end

local function length_of(headers)
  for name, value in pairs(headers) do
    if string.lower(name) == "content-length" then return tonumber(value) end
  end
  return nil
end

function response(status, headers, body)
  if length_of(headers) ~= bytes then return end
  if status == 200 then
    answered = answered + 1
  else
    refused = refused + 1
  end
end

-- "counted SENT ANSWERED REFUSED SECONDS" for the shell: the requests to PATH and the
-- seconds they were sent for.
function done(summary, latency, requests)
  local s, a, r = 0, 0, 0
  for _, thread in ipairs(threads) do
    s = s + thread:get("sent")
    a = a + thread:get("answered")
    r = r + thread:get("refused")
  end
  io.write(string.format("counted %d %d %d\n", s, a, r))
  io.write(string.format("p99_ms %.2f\n", latency:percentile(99) / 1000))
end
