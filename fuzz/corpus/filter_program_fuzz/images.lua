-- Images made in loops, with and without catching the memory error, grown
-- by blends and filters, removed again.
function main()
  local made = 0
  for i = 1, 12 do
    local ok, index = pcall(fs_duplicate, 0)
    if ok and index >= 0 then made = made + 1 end
  end
  for i = made, 1, -1 do fs_remove(i) end
  for i = 1, 12 do
    local ok = pcall(function() fs_blend(0, fs_create()) fs_bilateral(2, 4, 3) fs_perlin(1, 0, 3, 3, 1, 0, 4) end)
    if not ok then break end
  end
  local t = {}
  for i = 1, 1e6 do t[i] = fs_duplicate(0) if t[i] < 0 then break end end
end
