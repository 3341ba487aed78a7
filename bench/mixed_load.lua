-- wrk script of bench/service_mixed_load.sh: every connection rotates through the
-- app's requests to the content service and each thread counts, per kind, the
-- requests it sent and those answered 200. A reply is told apart by its length for the
-- archives (their sizes are given) and by the keys of its records for the JSON
-- endpoints.
--
--   wrk ... -s bench/mixed_load.lua URL -- PACKAGE INDEX_BYTES QUESTION_BYTES SECONDS
--
-- The last seconds send only catalogue requests, which count nothing: every like
-- and index fetch sent has had its answer when wrk stops, so the service's counters
-- can be held to the answers exactly.

local kinds = { "catalogue", "counters", "like", "index", "question" }
local drain_seconds = 3
local threads = {}

function setup(thread)
  table.insert(threads, thread)
  thread:set("id", #threads)
end

local paths, index_bytes, question_bytes, counting_until
local next_kind = 0
-- wrk calls request() once in its first thread to check the script, and never sends
-- that request: it is not counted.
local checking = false
-- Per kind, as globals of the thread's own names ("sent_like"): done() reads them
-- with thread:get, which copies plain values only.
unknown = 0  -- answers of no kind: failures

local function add(counter, kind)
local name = counter.."_"..kind _G[name] = _G[name] + 1 end

                                                          function
                                                          init(args)
  local package = args[1]
  index_bytes, question_bytes = tonumber(args[2]), tonumber(args[3])
  counting_until = os.time() + tonumber(args[4]) - drain_seconds
  paths = {
    catalogue = "get_block.php?id=",
    counters = "get_count_like_downloads.php",
    like = "update_likes.php?block_nm=" .. package,
    index = package .. "/" .. package .. "_index.zip",
    question = package .. "/" .. package .. "_pdx1.zip",
  }
  for _, kind in ipairs(kinds) do
    _G["sent_" .. kind], _G["answered_" .. kind], _G["refused_" .. kind] = 0, 0, 0
  end
  -- Threads start at different places of the rotation.
  next_kind = id % #kinds
  checking = id == 1
end

function request()
  if checking then
    checking = false
    return wrk.format("GET", wrk.path .. paths.catalogue)
  end
  local kind = "catalogue"
  if os.time() < counting_until then
    kind = kinds[next_kind + 1]
    next_kind = (next_kind + 1) % #kinds
  end
  add("sent", kind)
  return wrk.format("GET", wrk.path .. paths[kind])
end

local function length_of(headers)
  for name, value in pairs(headers) do
    if string.lower(name) == "content-length" then return tonumber(value) end
  end
  return nil
end

local function kind_of(headers, body)
  local length = length_of(headers) if length == index_bytes then return "index" end if length ==
                 question_bytes then return "question" end if string
                     .find(body, '^%[{"id_name":"[%w_-]*"}%]$') then return "like" end if string
                     .find(body, '"count":', 1, true)
                         then return "counters" end if string.find(body, '"img":', 1, true)
                             then return "catalogue" end return nil end

                                 function
                                 response(status, headers, body)
  local kind = kind_of(headers, body)
  if kind == nil then
    unknown = unknown + 1
  elseif status == 200 then
    add("answered", kind)
  else
    add("refused", kind)
  end
end

-- One line per kind for the shell, "kind KIND SENT ANSWERED REFUSED", then
-- "unknown N".
function done(summary, latency, requests)
  local none = 0
  for _, thread in ipairs(threads) do none = none + thread:get("unknown") end
  for _, kind in ipairs(kinds) do
    local s, a, r = 0, 0, 0
    for _, thread in ipairs(threads) do
      s = s + thread:get("sent_" .. kind)
      a = a + thread:get("answered_" .. kind)
      r = r + thread:get("refused_" .. kind)
    end
    io.write(string.format("kind %s %d %d %d\n", kind, s, a, r))
  end
  io.write(string.format("unknown %d\n", none))
end
