-- Error handlers and coroutines around filter calls, then a loop the
-- budget ends.
function main()
  xpcall(function() fs_inverse() error('x') end, function(m) return m end)
  coroutine.wrap(function() fs_inverse() end)()
  xpcall(function() while true do end end, function() while true do end end)
end
